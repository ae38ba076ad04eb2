#include "help/HelpViewer.h"

#include "toolkit/ProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPointer<HelpViewer> g_viewer;

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

const char* const StyleSheet = "h1 { font-size: x-large; color: #5a2346; margin-bottom: 8px; }"
                               "h2 { font-size: large; color: #5a2346; margin-top: 14px; }"
                               "p, li { margin-top: 3px; margin-bottom: 5px; }"
                               "a { color: #1f4f8f; }";

} // namespace

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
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
    m_browser->setOpenLinks(false);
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
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), this, this,
                  [this] { m_browser->zoomIn(); });
    new QShortcut(QKeySequence::ZoomOut, this, this, [this] { m_browser->zoomOut(); });
    new QShortcut(QKeySequence::Find, this, this, [this] {
        m_search->setFocus();
        m_search->selectAll();
    });
    updateButtons();
}

HelpViewer::~HelpViewer() {
    if (m_owner) {
        m_owner->removeEventFilter(this);
    }
}

HelpViewer* HelpViewer::instance() {
    return g_viewer.data();
}

QString HelpViewer::resolve(const QString& helpFile, const QString& relativeTo) {
    if (QFileInfo(helpFile).isAbsolute()) {
        return QDir::cleanPath(helpFile);
    }
    const QString dir = relativeTo.isEmpty() ? ProgramDirectory() : relativeTo;
    return QDir::cleanPath(QDir(dir).filePath(helpFile));
}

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
        if (!watchingQuit) {
            watchingQuit = true;
            QCoreApplication* app = QCoreApplication::instance();
            connect(app, &QCoreApplication::aboutToQuit, app, [] { delete g_viewer.data(); });
        }
    }
    HelpViewer* viewer = g_viewer.data();
    viewer->useFile(path, file);
    int topic = file.contentsTopic();
    QString notice;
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
    viewer->setNotice(notice);
    viewer->present();
    return true;
}

void HelpViewer::useFile(const QString& path, const HelpFile& file) {
    m_files.insert(path, file);
    m_plain.remove(path);
}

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

void HelpViewer::go(const Place& place) {
    // A new place drops the places one could have gone forward to.
    while (m_history.size() > m_at + 1) {
        m_history.removeLast();
    }
    m_history.append(place);
    m_at = int(m_history.size()) - 1;
    display(place);
}

void HelpViewer::display(const Place& place) {
    m_path = place.path;
    m_file = m_files.value(place.path);
    setNotice(QString());
    setWindowTitle(m_file.title());
    QString html;
    if (place.topic >= 0 && place.topic < m_file.topicCount()) {
        const HelpTopic& t = m_file.topic(place.topic);
        html = QStringLiteral("<h1>%1</h1>\n%2").arg(Escaped(t.title), t.body);
    } else {
        const QStringList words =
            place.query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const QStringList& texts = plainTexts();
        QList<int> inTitle;
        QList<int> inText;
        for (int i = 0; i < m_file.topicCount(); ++i) {
            const QString& title = m_file.topic(i).title;
            bool all = !words.isEmpty();
            bool allInTitle = all;
            for (const QString& w : words) {
                const bool t = title.contains(w, Qt::CaseInsensitive);
                allInTitle = allInTitle && t;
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
        const QList<int> found = inTitle + inText;
        if (found.isEmpty()) {
            html += QStringLiteral("<p>%1</p>")
                        .arg(Escaped(tr("No topic contains all of these words. Try fewer or "
                                        "shorter words, or look in the contents.")));
        } else {
            html += QStringLiteral("<ul>\n");
            for (int i : found) {
                html += QStringLiteral("<li><a href=\"#%1\">%2</a></li>\n")
                            .arg(Escaped(m_file.topic(i).name), Escaped(m_file.topic(i).title));
            }
            html += QStringLiteral("</ul>\n");
        }
    }
    m_browser->setHtml(html);
    updateButtons();
}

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

void HelpViewer::search(const QString& query) {
    if (m_file.isValid() && !query.trimmed().isEmpty()) {
        go({m_path, -1, query.trimmed()});
    }
}

bool HelpViewer::followLink(const QUrl& link) {
    const QString name = link.fragment();
    QString path = m_path;
    if (!link.path().isEmpty()) {
        path = resolve(link.path(), QFileInfo(m_path).absolutePath());
        if (!openPath(path)) {
            return false;
        }
    }
    const HelpFile& file = m_files[path];
    const int topic = name.isEmpty() ? file.contentsTopic() : file.topicNamed(name);
    if (topic < 0) {
        setNotice(tr("That topic is not in this help file."));
        return false;
    }
    go({path, topic, {}});
    return true;
}

void HelpViewer::present() {
    followModal();
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

// While a modal dialog runs, every other window is closed to the user's
// input; as a window of that dialog the viewer stays usable.
void HelpViewer::followModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this) {
        modal = nullptr;
    }
    if (modal == m_owner.data() && parentWidget() == modal) {
        return;
    }
    if (m_owner) {
        m_owner->removeEventFilter(this);
    }
    const bool visible = isVisible();
    const QRect frame = geometry();
    setParent(modal, windowFlags() | Qt::Window);
    setGeometry(frame);
    m_owner = modal;
    if (modal) {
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
        setParent(nullptr, windowFlags() | Qt::Window);
        setGeometry(frame);
        if (visible) {
            show();
            QTimer::singleShot(0, this, [this] {
                if (isVisible()) {
                    followModal();
                }
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}
