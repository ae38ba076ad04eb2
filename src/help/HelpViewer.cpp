// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/HelpViewer.h"

#include "store/ProgramDir.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Shows help files in a single window that is made on demand and found again through g_viewer. A
// request loads the file, then go appends a place to the history and display turns it into HTML;
// links, searches and the contents take the same path, while back and forward only move the index.
// Loaded files are cached by path. The rest keeps the window usable: present attaches it to the
// running modal dialog, places it when it opens, and later events correct its frame. What the user
// chose for position and size outlives the window in globals.
QPointer<HelpViewer> g_viewer;
// Where the user last put the window in this run: its frame, and the size
// inside the frame; empty until the user moves or sizes it.
QRect g_userFrame;
QSize g_userSize;

// The frame moved (and if need be cut) so that all of it is on the screen.
QRect Inside(QRect frame, const QRect& available) {
    // The size must be cut first: std::clamp needs its lower bound not above its upper one. On a
    // screen from 0 to 999, a frame 700 wide may have its left edge at 0 to 300, as right() is the
    // last pixel inside and 999 - 700 + 1 is 300.
    frame.setWidth(std::min(frame.width(), available.width()));
    frame.setHeight(std::min(frame.height(), available.height()));
    frame.moveLeft(
        std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
    frame.moveTop(
        std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
    return frame;
}

// The window whose help is asked for: the modal dialog that runs, else the
// active window, else the program's main window.
QWidget* HelpOwner(const QWidget* viewer, QWidget* modal) {
    if (modal) {
        return modal;
    }
    QWidget* active = QApplication::activeWindow();
    if (active && active != viewer) {
        return active;
    }
    // Taken when no window is active, or when the viewer itself is. Dialogs and owned windows are
    // passed over by the type and parent tests. The result may be null, which placeOnOpening
    // allows for.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != viewer && top->isVisible() && top->isWindow() &&
            top->windowType() == Qt::Window && !top->parentWidget()) {
            return top;
        }
    }
    return nullptr;
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

const char* const StyleSheet = "h1 { font-size: x-large; color: #5a2346; margin-bottom: 8px; }"
                               "h2 { font-size: large; color: #5a2346; margin-top: 14px; }"
                               "p, li { margin-top: 3px; margin-bottom: 5px; }"
                               "a { color: #1f4f8f; }";

} // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closing destroys the window, which also clears g_viewer, so the next request builds a new
    // one. History and cached files go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window must not keep the program running once its last real window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("HelpViewer"));
    resize(700, 560);

    m_contents = new QPushButton(tr("&Contents"), this);
    m_back = new QPushButton(tr("&Back"), this);
    m_forward = new QPushButton(tr("&Forward"), this);
    auto* searchLabel = new QLabel(tr("&Search:"), this);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("words to look for"));
    searchLabel->setBuddy(m_search);
    m_helpOnHelp = new QPushButton(tr("Help on &Help"), this);
    m_close = new QPushButton(tr("Cl&ose"), this);
    m_contents->setObjectName(QStringLiteral("contents"));
    m_back->setObjectName(QStringLiteral("back"));
    m_forward->setObjectName(QStringLiteral("forward"));
    m_search->setObjectName(QStringLiteral("search"));
    m_helpOnHelp->setObjectName(QStringLiteral("helpOnHelp"));
    m_close->setObjectName(QStringLiteral("close"));
    for (QPushButton* b : {m_contents, m_back, m_forward, m_helpOnHelp, m_close}) {
        b->setAutoDefault(false);
    }

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("notice"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("background: #f6efd9; padding: 4px;"));
    m_notice->hide();

    m_browser = new QTextBrowser(this);
    // The browser then only reports clicks through anchorClicked. Otherwise it would try to load
    // the target itself, past the history and the file cache.
    m_browser->setOpenLinks(false);
    // The style sheet applies to HTML that is set afterwards, so it has to be in place before
    // display first runs.
    m_browser->document()->setDefaultStyleSheet(QString::fromLatin1(StyleSheet));
    m_browser->document()->setDocumentMargin(10);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_contents);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addSpacing(12);
    bar->addWidget(searchLabel);
    bar->addWidget(m_search, 1);
    bar->addSpacing(12);
    bar->addWidget(m_helpOnHelp);
    bar->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_notice);
    layout->addWidget(m_browser, 1);

    connect(m_contents, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(m_back, &QPushButton::clicked, this, &HelpViewer::back);
    connect(m_forward, &QPushButton::clicked, this, &HelpViewer::forward);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    connect(m_helpOnHelp, &QPushButton::clicked, this, [this] {
        const QString path = resolve(helpOnHelpFileName(), QString());
        if (openPath(path)) {
            go({path, m_file.contentsTopic(), {}});
        }
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { followLink(url); });
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this, this, &HelpViewer::back);
    new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this, this, &HelpViewer::forward);
    new QShortcut(QKeySequence::ZoomIn, this, this, [this] { m_browser->zoomIn(); });
    // Lets zooming in work without Shift on keyboards where plus shares the key with the equals
    // sign.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this, this,
                  [this] { m_browser->zoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, this, [this] { m_browser->zoomOut(); });
    new QShortcut(QKeySequence::Find, this, this, [this] {
        m_search->setFocus();
        m_search->selectAll();
    });
    // No file is loaded yet, so Contents starts out disabled.
    updateButtons();
}

// m_owner is null when no modal dialog is being followed, and then there is no filter to take off.
HelpViewer::~HelpViewer() {
    if (m_owner) {
        m_owner->removeEventFilter(this);
    }
}

HelpViewer* HelpViewer::instance() {
    return g_viewer.data();
}

// Cleaning the path matters because it is the key of m_files and m_plain: "../A.HLP" seen from
// /app/help becomes "/app/A.HLP", the same string as when it is asked for directly. An empty
// relativeTo means the program's directory.
QString HelpViewer::resolve(const QString& helpFile, const QString& relativeTo) {
    if (QFileInfo(helpFile).isAbsolute()) {
        return QDir::cleanPath(helpFile);
    }
    const QString dir = relativeTo.isEmpty() ? ProgramDirectory() : relativeTo;
    return QDir::cleanPath(QDir(dir).filePath(helpFile));
}

// Returns false only when the file cannot be loaded, and by then nothing has been touched: an open
// viewer keeps its page. Quit succeeds even with no window open. The file is read from disk on
// each request, also when the viewer holds a cached copy.
bool HelpViewer::request(const QString& helpFile, Command command, quint32 context) {
    if (command == Command::Quit) {
        if (g_viewer) {
            g_viewer->close();
        }
        return true;
    }
    QString name = helpFile;
    if (command == Command::HelpOnHelp && name.isEmpty()) {
        name = helpOnHelpFileName();
    }
    const QString path = resolve(name, QString());
    HelpFile file;
    if (!file.load(path)) {
        return false;
    }

    if (!g_viewer) {
        g_viewer = new HelpViewer;
        // Never outlive the application's event loop.
        static bool watchingQuit = false;
        // Connected once per run. The lambda looks up g_viewer when it fires, so it covers viewers
        // made later, and deleting a null pointer does nothing.
        if (!watchingQuit) {
            watchingQuit = true;
            QCoreApplication* app = QCoreApplication::instance();
            connect(app, &QCoreApplication::aboutToQuit, app, [] { delete g_viewer.data(); });
        }
    }
    HelpViewer* viewer = g_viewer.data();
    // Has to come before go, because display takes the file from m_files by its path.
    viewer->useFile(path, file);
    int topic = file.contentsTopic();
    QString notice;
    // Context 0 asks for the contents without a notice; no topic can own that number, as setTopics
    // refuses it.
    if (command == Command::Context && context != 0) {
        const int found = file.topicForContext(context);
        if (found >= 0) {
            topic = found;
        } else {
            notice = tr("There is no help for the item you asked about. Here are the contents "
                        "of this help file instead.");
        }
    }
    viewer->go({path, topic, {}});
    // Must follow go, since display clears the notice.
    viewer->setNotice(notice);
    viewer->present();
    return true;
}

// The plain texts belong to the earlier contents of this path. Dropping them makes plainTexts
// build them again from the new bodies, so that its indices match the topics.
void HelpViewer::useFile(const QString& path, const HelpFile& file) {
    m_files.insert(path, file);
    m_plain.remove(path);
}

// A cached file is used without a look at the disk. On failure the current page stays, with a
// notice above it.
bool HelpViewer::openPath(const QString& path) {
    if (m_files.contains(path)) {
        return true;
    }
    HelpFile file;
    if (!file.load(path)) {
        setNotice(tr("The help file %1 cannot be opened.").arg(QFileInfo(path).fileName()));
        return false;
    }
    useFile(path, file);
    return true;
}

// With four places and m_at at 1, places 2 and 3 are removed and the new one becomes number 2.
void HelpViewer::go(const Place& place) {
    // A new place drops the places one could have gone forward to.
    while (m_history.size() > m_at + 1) {
        m_history.removeLast();
    }
    m_history.append(place);
    m_at = int(m_history.size()) - 1;
    display(place);
}

// Renders a place without touching the history, which is why back and forward can use it too. A
// topic index inside the file shows that topic; the -1 that search passes leads to the result
// list, worked out anew on each visit.
void HelpViewer::display(const Place& place) {
    m_path = place.path;
    m_file = m_files.value(place.path);
    // A notice belongs to one page only, so callers that want one set it after this.
    setNotice(QString());
    setWindowTitle(m_file.title());
    QString html;
    if (place.topic >= 0 && place.topic < m_file.topicCount()) {
        const HelpTopic& t = m_file.topic(place.topic);
        // The title is plain text and needs escaping, while the body is already HTML. Passing both
        // in one arg call keeps a "%2" in the title from being replaced.
        html = QStringLiteral("<h1>%1</h1>\n%2").arg(Escaped(t.title), t.body);
    } else {
        const QStringList words =
            place.query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QStringList& texts = plainTexts();
        QList<int> inTitle;
        QList<int> inText;
        for (int i = 0; i < m_file.topicCount(); ++i) {
            const QString& title = m_file.topic(i).title;
            // Starting from false for an empty word list keeps a blank query from matching all
            // topics.
            bool all = !words.isEmpty();
            bool allInTitle = all;
            for (const QString& w : words) {
                const bool t = title.contains(w, Qt::CaseInsensitive);
                allInTitle = allInTitle && t;
                // A word may be found in the title or in the text. For "guest list", a topic
                // titled "Guests" whose text mentions a list counts as a match, but goes to inText
                // because its title lacks one word.
                all = all && (t || texts.at(i).contains(w, Qt::CaseInsensitive));
            }
            if (allInTitle) {
                inTitle.append(i);
            } else if (all) {
                inText.append(i);
            }
        }
        html = QStringLiteral("<h1>%1</h1>\n")
                   .arg(Escaped(tr("Topics containing \"%1\"").arg(words.join(u' '))));
        // Topics with all words in the title come first; within both groups the order is that of
        // the file.
        const QList<int> found = inTitle + inText;
        if (found.isEmpty()) {
            html += QStringLiteral("<p>%1</p>")
                        .arg(Escaped(tr("No topic contains all of these words. Try fewer or "
                                        "shorter words, or look in the contents.")));
        } else {
            html += QStringLiteral("<ul>\n");
            for (int i : found) {
                // The link has no file part, so followLink looks it up in the current file.
                html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n")
                            .arg(Escaped(m_file.topic(i).name), Escaped(m_file.topic(i).title));
            }
            html += QStringLiteral("</ul>\n");
        }
    }
    m_browser->setHtml(html);
    updateButtons();
}

// Strips the markup so that searches do not hit tag names or entities. Parsing HTML for all topics
// is slow, so it is done at the first search in a file and kept. Entry i belongs to topic i, and
// the reference holds until m_plain is changed.
const QStringList& HelpViewer::plainTexts() {
    auto it = m_plain.find(m_path);
    if (it == m_plain.end()) {
        QStringList texts;
        for (const HelpTopic& t : m_file.topics()) {
            texts.append(QTextDocumentFragment::fromHtml(t.body).toPlainText());
        }
        it = m_plain.insert(m_path, texts);
    }
    return it.value();
}

// Empty before anything is shown and on a search page, whose topic is -1.
QString HelpViewer::currentTopicName() const {
    const int topic = m_at >= 0 ? m_history.at(m_at).topic : -1;
    return topic >= 0 && topic < m_file.topicCount() ? m_file.topic(topic).name : QString();
}

QString HelpViewer::currentTopicTitle() const {
    const int topic = m_at >= 0 ? m_history.at(m_at).topic : -1;
    return topic >= 0 && topic < m_file.topicCount() ? m_file.topic(topic).title : QString();
}

QString HelpViewer::notice() const {
    return m_notice->text();
}

void HelpViewer::setNotice(const QString& text) {
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

void HelpViewer::updateButtons() {
    m_back->setEnabled(m_at > 0);
    m_forward->setEnabled(m_at >= 0 && m_at + 1 < m_history.size());
    m_contents->setEnabled(m_file.isValid());
}

void HelpViewer::showContents() {
    if (m_file.isValid()) {
        go({m_path, m_file.contentsTopic(), {}});
    }
}

bool HelpViewer::back() {
    if (m_at <= 0) {
        return false;
    }
    // The index moves before display runs, because updateButtons at its end reads m_at.
    display(m_history.at(--m_at));
    return true;
}

bool HelpViewer::forward() {
    if (m_at < 0 || m_at + 1 >= m_history.size()) {
        return false;
    }
    display(m_history.at(++m_at));
    return true;
}

// Blank queries leave no trace in the history. The query is stored with the place, so going back
// to it repeats the search.
void HelpViewer::search(const QString& query) {
    if (m_file.isValid() && !query.trimmed().isEmpty()) {
        go({m_path, -1, query.trimmed()});
    }
}

bool HelpViewer::followLink(const QUrl& link) {
    const QString name = link.fragment();
    QString path = m_path;
    if (!link.path().isEmpty()) {
        // File names in links are relative to the folder of the file being read, not to the
        // program's directory as in request.
        path = resolve(link.path(), QFileInfo(m_path).absolutePath());
        if (!openPath(path)) {
            return false;
        }
    }
    // The entry exists by now: it is either the current file or one that openPath has just found
    // or added.
    const HelpFile& file = m_files[path];
    // A link without a fragment opens the contents. When the topic is unknown, page and history
    // stay as they are.
    const int topic = name.isEmpty() ? file.contentsTopic() : file.topicNamed(name);
    if (topic < 0) {
        setNotice(tr("That topic is not in this help file."));
        return false;
    }
    go({path, topic, {}});
    return true;
}

void HelpViewer::present() {
    // Comes first because it decides the window's parent and m_owner, which placeOnOpening uses to
    // find the owner. A window already on view is not placed again, so it stays where the user has
    // it.
    followModal();
    if (!isVisible()) {
        placeOnOpening();
    }
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

// Tries the right side of the owner, then the left, then overlaps it. On a screen 1920 wide with
// an owner from 100 to 899, the right side has 1919 - 899 - 8 = 1012 pixels; a frame 716 wide fits
// and starts at 908. If only 500 were free and minimumWidth were 400, it would be narrowed to 500.
QRect HelpViewer::placement(const QRect& owner, const QRect& available, const QSize& frameSize,
                            int minimumWidth) {
    constexpr int Gap = 8;
    const int height = std::min(frameSize.height(), available.height());
    const int width = std::min(frameSize.width(), available.width());
    // A frame narrower than minimumWidth needs no more room than its own width.
    const int enough = std::min(width, minimumWidth);
    QRect frame(QPoint(), QSize(width, height));
    if (owner.isEmpty()) {
        frame.moveCenter(available.center());
    } else if (available.right() - owner.right() - Gap >= enough) {
        frame.setWidth(std::min(width, available.right() - owner.right() - Gap));
        frame.moveTopLeft(QPoint(owner.right() + 1 + Gap, owner.top()));
    } else if (owner.left() - available.left() - Gap >= enough) {
        frame.setWidth(std::min(width, owner.left() - available.left() - Gap));
        frame.moveTopRight(QPoint(owner.left() - 1 - Gap, owner.top()));
    } else {
        // Over the owner, leaving its top and as much of its left part (where
        // a dialog's fields begin) in view as the screen allows.
        frame.moveTopRight(QPoint(available.right(), owner.top() + 3 * Gap));
    }
    // The steps above set the top from the owner alone, so a low owner could push the frame past
    // the bottom edge.
    return Inside(frame, available);
}

// Opening: where the user last put the window, else beside its owner; the
// frame on the owner's screen either way.
void HelpViewer::placeOnOpening() {
    QWidget* owner = HelpOwner(this, m_owner.data());
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The window's frame is not known before it is shown; the owner's is a
    // good guess (same window manager, same decorations).
    QMargins margins;
    QRect ownerFrame;
    if (owner && owner->isVisible()) {
        ownerFrame = owner->frameGeometry();
        const QRect client = owner->geometry();
        margins =
            QMargins(client.left() - ownerFrame.left(), client.top() - ownerFrame.top(),
                     ownerFrame.right() - client.right(), ownerFrame.bottom() - client.bottom());
    }
    // An owner not framed yet: any framed window of the program will do.
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        // Stops at the first window with a known frame. If none is found, the margins stay zero
        // and keepFrameOnScreen corrects the result once the real ones arrive.
        if (!margins.isNull()) {
            break;
        }
        if (window->isVisible()) {
            margins = window->frameMargins();
        }
    }
    ensurePolished(); // its least size in the fonts it shows
    QRect frame;
    QSize inner;
    if (g_userFrame.isValid()) {
        frame = Inside(g_userFrame, available);
        // If the remembered frame still fits, the remembered inner size is used as it is, because
        // margins may be only a guess. A frame that had to be cut gives its inner size by
        // subtracting them.
        inner = frame.size() == g_userFrame.size() ? g_userSize : frame.size().shrunkBy(margins);
    } else {
        frame = placement(ownerFrame, available, size().grownBy(margins),
                          minimumSizeHint().width() + margins.left() + margins.right());
        inner = frame.size().shrunkBy(margins);
    }
    resize(inner);
    move(frame.topLeft()); // a window's position is that of its frame
    // size() is read back because the resize may have been limited by the least size. closeEvent
    // compares with this value to tell whether the user has moved or sized the window.
    m_placed = QRect(frame.topLeft(), size());
    // Until this is cleared, event calls keepFrameOnScreen. The time limit matters because later
    // moves are the user's and must not be undone.
    m_frameUnknown = true;
    // A window manager that never tells its frame has had its chance.
    QTimer::singleShot(2000, this, [this] { m_frameUnknown = false; });
}

void HelpViewer::keepFrameOnScreen() {
    const QWindow* window = windowHandle();
    if (!window || !isVisible() || isMinimized() || isMaximized()) {
        return;
    }
    const QMargins margins = window->frameMargins();
    if (margins.isNull()) {
        return; // not framed yet
    }
    // Cleared before the resize and move below, whose own events would otherwise lead back in here
    // through event.
    m_frameUnknown = false;
    QScreen* on = screen();
    if (!on) {
        return;
    }
    const QRect available = on->availableGeometry();
    const QRect frame = geometry().marginsAdded(margins);
    if (available.contains(frame)) {
        return;
    }
    const QRect fitted = Inside(frame, available);
    resize(fitted.marginsRemoved(margins).size());
    move(fitted.topLeft());
    // Recorded anew, or closeEvent would take this correction for a move by the user.
    m_placed = QRect(fitted.topLeft(), size());
}

bool HelpViewer::event(QEvent* event) {
    const QEvent::Type type = event->type();
    // QObject answers this event by deleting the object, so m_frameUnknown must not be read after
    // it.
    if (type == QEvent::DeferredDelete) {
        return QWidget::event(event); // the window is gone afterwards
    }
    const bool handled = QWidget::event(event);
    if (m_frameUnknown) {
        switch (type) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
        case QEvent::WindowActivate:
            keepFrameOnScreen();
            break;
        default:
            break;
        }
    }
    return handled;
}

void HelpViewer::closeEvent(QCloseEvent* event) {
    // Moved or sized since it opened: that was the user.
    if (isVisible() && !isMinimized() && !isMaximized() && m_placed.isValid() &&
        (pos() != m_placed.topLeft() || size() != m_placed.size())) {
        g_userFrame = frameGeometry();
        g_userSize = size();
    }
    QWidget::closeEvent(event);
}

// While a modal dialog runs, every other window is closed to the user's
// input; as a window of that dialog the viewer stays usable.
void HelpViewer::followModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) {
        modal = nullptr;
    }
    // Nothing to do when the parent is already right, including the case where neither a dialog
    // nor a parent exists. Going on would hide and show the window for nothing.
    if (modal == m_owner.data() && parentWidget() == modal) {
        return;
    }
    if (m_owner) {
        m_owner->removeEventFilter(this);
    }
    // setParent hides a window and may move it, so its state is read beforehand and restored
    // afterwards.
    const bool visible = isVisible();
    const QRect frame = geometry();
    setParent(modal, windowFlags() | Qt::Window);
    if (visible) {
        setGeometry(frame);
    }
    m_owner = modal;
    if (modal) {
        // The filter waits for the dialog's Hide event, the moment at which eventFilter must let
        // go of it.
        modal->installEventFilter(this);
    }
    if (visible) {
        show();
    }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_owner.data() && event->type() == QEvent::Hide) {
        // Leave the dialog before it hides or deletes its windows, then join
        // whatever modal dialog is left once it has gone.
        m_owner->removeEventFilter(this);
        m_owner = nullptr;
        const bool visible = isVisible();
        const QRect frame = geometry();
        // As a child, the viewer would be deleted together with the dialog.
        setParent(nullptr, windowFlags() | Qt::Window);
        setGeometry(frame);
        if (visible) {
            show();
            // Put off until control is back in the event loop, since the dialog is still in the
            // middle of hiding. The user may have closed the viewer by then, hence the second
            // visibility test.
            QTimer::singleShot(0, this, [this] {
                if (isVisible()) {
                    followModal();
                }
            });
        }
    }
    // The event is passed on even when handled above, so the dialog still gets its own Hide.
    return QWidget::eventFilter(watched, event);
}
