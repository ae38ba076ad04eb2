// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/HelpFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

// Packs help topics into one binary image and reads it back: a header, a table of topics, a table
// of context numbers, a string area and a checksum, with little-endian numbers. Topics given to
// setTopics and topics read by decode both pass through index(), which checks them and builds the
// lookups by name and context. Only a valid set is encoded. Failures in setting or loading go
// through fail(), which empties the object and keeps the reason.
constexpr char Magic[8] = {'O', 'R', 'V', 'H', 'E', 'L', 'P', '\x1A'};
constexpr quint16 Version = 1;
// Magic, version, a reserved word and six 32-bit fields: 36 bytes. It must match what encode
// writes and decode reads.
constexpr qint64 HeaderSize = 8 + 2 + 2 + 6 * 4;
// Offset and length for each of name, title and body: 24 bytes.
constexpr qint64 TopicEntrySize = 6 * 4;
// A context number and the index of its topic.
constexpr qint64 ContextEntrySize = 2 * 4;
constexpr qint64 TrailerSize = 4;

// CRC-32 as in zip and PNG (reflected polynomial 0xEDB88320).
quint32 Crc32(const char* data, qint64 size) {
    // Built once, on the first call.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qint64 i = 0; i < size; ++i) {
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Appends numbers in little-endian order whatever the machine, so the image is the same
// everywhere.
class Writer {
  public:
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void raw(const char* data, qsizetype size) { m_bytes.append(data, size); }
    void raw(const QByteArray& data) { m_bytes.append(data); }
    QByteArray& bytes() { return m_bytes; }

  private:
    QByteArray m_bytes;
};

// Reads fixed-size fields; every read is inside the bounds checked before.
class Reader {
  public:
    // Keeps a bare pointer into bytes, which must outlive the reader and stay unchanged.
    Reader(const QByteArray& bytes, qint64 at) : m_data(bytes.constData()), m_at(at) {}
    quint16 u16() {
        const quint16 v = qFromLittleEndian<quint16>(m_data + m_at);
        m_at += 2;
        return v;
    }
    quint32 u32() {
        const quint32 v = qFromLittleEndian<quint32>(m_data + m_at);
        m_at += 4;
        return v;
    }

  private:
    const char* m_data;
    qint64 m_at;
};

// A piece of the string area; the offset counts from the start of that area, not of the file.
struct Span {
    quint32 offset = 0;
    quint32 length = 0;
};

Span AddString(QByteArray& area, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // The offset is the area's size before the append, which is where the text will begin.
    Span s{quint32(area.size()), quint32(utf8.size())};
    area.append(utf8);
    return s;
}

} // namespace

// Empties the object so that no half-loaded topics remain, and always returns false so that
// callers can return its result directly.
bool HelpFile::fail(const QString& why) {
    m_title.clear();
    m_topics.clear();
    m_contents = -1;
    m_byContext.clear();
    m_byName.clear();
    m_error = why;
    return false;
}

// Rebuilds both lookups and enforces the rules of a topic set: at least one topic, a contents
// topic within range, names present and unique, and context numbers that are not 0 and belong to
// one topic.
bool HelpFile::index() {
    m_byContext.clear();
    m_byName.clear();
    if (m_topics.isEmpty()) {
        return fail(QStringLiteral("The help file has no topics."));
    }
    if (m_contents < 0 || m_contents >= m_topics.size()) {
        return fail(QStringLiteral("The help file has no contents topic."));
    }
    for (int i = 0; i < m_topics.size(); ++i) {
        const HelpTopic& t = m_topics.at(i);
        if (t.name.isEmpty()) {
            // Counted from 1 for the reader of the message.
            return fail(QStringLiteral("Topic %1 has no name.").arg(i + 1));
        }
        if (m_byName.contains(t.name)) {
            return fail(QStringLiteral("The topic name \"%1\" is used twice.").arg(t.name));
        }
        m_byName.insert(t.name, i);
        for (quint32 c : t.contexts) {
            if (c == 0) {
                return fail(QStringLiteral("Topic \"%1\" has the context number 0.").arg(t.name));
            }
            // This also catches a number listed twice in the same topic.
            if (m_byContext.contains(c)) {
                return fail(QStringLiteral("The context number %1 belongs to two topics.").arg(c));
            }
            m_byContext.insert(c, i);
        }
    }
    m_error.clear();
    return true;
}

// Takes over a new set of topics. If index() refuses it the object ends up empty; the former
// topics are not kept.
bool HelpFile::setTopics(const QString& title, const QList<HelpTopic>& topics, int contentsTopic) {
    m_title = title;
    m_topics = topics;
    for (HelpTopic& t : m_topics) {
        // Decoding yields each topic's contexts in ascending order, so sorting here makes a set
        // equal to its encoded and decoded copy.
        std::sort(t.contexts.begin(), t.contexts.end());
    }
    m_contents = contentsTopic;
    return index();
}

QList<quint32> HelpFile::contexts() const {
    QList<quint32> all = m_byContext.keys();
    // Sorted because the lookup's own order is not relied on.
    std::sort(all.begin(), all.end());
    return all;
}

QByteArray HelpFile::encode() const {
    if (!isValid()) {
        return {};
    }
    QByteArray strings;
    const Span title = AddString(strings, m_title);
    std::vector<std::array<Span, 3>> spans;
    spans.reserve(m_topics.size());
    for (const HelpTopic& t : m_topics) {
        // A braced list is evaluated from left to right, so name, title and body enter the string
        // area in that order.
        spans.push_back(
            {AddString(strings, t.name), AddString(strings, t.title), AddString(strings, t.body)});
    }
    std::vector<std::pair<quint32, quint32>> map;
    for (auto it = m_byContext.cbegin(); it != m_byContext.cend(); ++it) {
        map.emplace_back(it.key(), quint32(it.value()));
    }
    // decode accepts only strictly ascending context numbers.
    std::sort(map.begin(), map.end());

    Writer w;
    w.raw(Magic, sizeof Magic);
    w.u16(Version);
    // The reserved word; decode refuses anything but 0.
    w.u16(0);
    w.u32(quint32(m_topics.size()));
    w.u32(quint32(m_contents));
    w.u32(quint32(map.size()));
    w.u32(title.offset);
    w.u32(title.length);
    w.u32(quint32(strings.size()));
    for (const auto& s : spans) {
        for (const Span& part : s) {
            w.u32(part.offset);
            w.u32(part.length);
        }
    }
    for (const auto& [context, topic] : map) {
        w.u32(context);
        w.u32(topic);
    }
    w.raw(strings);
    // The checksum covers all bytes before it, and is computed before u32 appends it.
    w.u32(Crc32(w.bytes().constData(), w.bytes().size()));
    return w.bytes();
}

bool HelpFile::load(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return fail(QStringLiteral("The help file %1 does not exist.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("The help file %1 cannot be read.").arg(path));
    }
    // Checked before readAll, so that an oversized file is not read into memory.
    if (file.size() > MaximumSize) {
        return fail(QStringLiteral("The help file %1 is too large.").arg(path));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(QStringLiteral("The help file %1 cannot be read.").arg(path));
    }
    return decode(bytes);
}

// Checks from the outside in: size, magic, checksum, version, table sizes, then the contents. The
// members are replaced only near the end, but any failure on the way empties the object.
bool HelpFile::decode(const QByteArray& bytes) {
    const QString damaged = QStringLiteral("The help file is damaged.");
    const qint64 size = bytes.size();
    // The header and trailer must fit before either is read.
    if (size < HeaderSize + TrailerSize || size > MaximumSize) {
        return fail(damaged);
    }
    if (!std::equal(Magic, Magic + sizeof Magic, bytes.constData())) {
        return fail(QStringLiteral("This is not a help file."));
    }
    const quint32 storedCrc = qFromLittleEndian<quint32>(bytes.constData() + size - TrailerSize);
    if (Crc32(bytes.constData(), size - TrailerSize) != storedCrc) {
        return fail(damaged);
    }

    Reader header(bytes, sizeof Magic);
    const quint16 version = header.u16();
    const quint16 reserved = header.u16();
    const quint32 topicCount = header.u32();
    const quint32 contents = header.u32();
    const quint32 contextCount = header.u32();
    // The braces matter: they fix the order of the two reads, offset first. As function arguments
    // the order would be open. The topic entries below rely on this too.
    const Span title{header.u32(), header.u32()};
    const quint32 stringSize = header.u32();
    if (version != Version || reserved != 0) {
        return fail(QStringLiteral("The help file was made for another version of the viewer."));
    }
    // The parts must fill the file exactly; every count is bounded by the
    // file size before anything is multiplied, so nothing can overflow.
    const qint64 room = size - HeaderSize - TrailerSize;
    // Two topics, three contexts and 100 string bytes need 48 + 24 + 100 = 172 bytes of room, so
    // the file must have exactly 212.
    if (topicCount == 0 || topicCount > room / TopicEntrySize ||
        contextCount > room / ContextEntrySize ||
        qint64(topicCount) * TopicEntrySize + qint64(contextCount) * ContextEntrySize +
                qint64(stringSize) !=
            room) {
        return fail(damaged);
    }
    const qint64 stringsAt =
        HeaderSize + qint64(topicCount) * TopicEntrySize + qint64(contextCount) * ContextEntrySize;
    // Set by text() in place of an early return, and looked at once after both tables are read.
    bool badText = false;
    auto text = [&](Span s) -> QString {
        // Added in 64 bits, since a 32-bit sum could wrap: offset 0xFFFFFFFF and length 2 would
        // give 1 and pass.
        if (qint64(s.offset) + qint64(s.length) > qint64(stringSize)) {
            badText = true;
            return {};
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString out = utf8.decode(QByteArrayView(bytes).sliced(stringsAt + s.offset, s.length));
        if (utf8.hasError()) {
            badText = true;
        }
        return out;
    };

    QString fileTitle = text(title);
    QList<HelpTopic> topics;
    topics.reserve(topicCount);
    // One reader runs through both tables, as the contexts follow the topics directly.
    Reader entries(bytes, HeaderSize);
    for (quint32 i = 0; i < topicCount; ++i) {
        HelpTopic t;
        t.name = text({entries.u32(), entries.u32()});
        t.title = text({entries.u32(), entries.u32()});
        t.body = text({entries.u32(), entries.u32()});
        topics.append(std::move(t));
    }
    quint32 previous = 0;
    for (quint32 i = 0; i < contextCount; ++i) {
        const quint32 context = entries.u32();
        const quint32 topic = entries.u32();
        // Starting from 0, strictly ascending order rules out both the number 0 and duplicates.
        // The topic index is checked before it is used below.
        if (context <= previous || topic >= topicCount) {
            return fail(damaged);
        }
        previous = context;
        topics[topic].contexts.append(context);
    }
    // With contents below topicCount, the conversion to int further down cannot go negative, as
    // the file size limits the count.
    if (badText || contents >= topicCount) {
        return fail(damaged);
    }
    m_title = fileTitle;
    m_topics = std::move(topics);
    m_contents = int(contents);
    // Empty or repeated topic names come to light only here; the detailed message is replaced by
    // the general one.
    if (!index()) {
        return fail(damaged);
    }
    return true;
}
