// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: one window, shared by the whole program, that shows the
// topics of our help files (HelpFile) in a QTextBrowser. The program makes
// four kinds of request of it: a file's contents, the topic of a context
// number, help on the viewer itself, and quit.
//
// Help on help is our own fourth help file, WINHELP.HLP, built beside the
// other three; the viewer's "Help on Help" button and the HelpOnHelp request
// both open its contents.
//
// The window is not modal. While a modal dialog runs, the viewer makes
// itself a window of that dialog so that it can still be read and used, and
// becomes a free window again when the dialog closes.
//
// It opens beside the window it explains (or over part of it when there is
// no room beside it), with its frame on the screen; once the user has moved
// or sized it, it opens there again for the rest of the run.
#pragma once

#include "help/HelpFile.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;
class QUrl;

class HelpViewer : public QWidget {
    Q_OBJECT

  public:
    enum class Command { Contents, Context, HelpOnHelp, Quit };

    // Asks the viewer to show helpFile at its contents (Contents, or Context
    // with context 0), at the topic of a context number (Context; a number
    // without a topic shows the contents with a note), or the contents of
    // the help-on-help file (HelpOnHelp; an empty helpFile means
    // helpOnHelpFileName()). Relative file names are looked up in the
    // program's directory. Returns false, and shows and changes nothing,
    // when the file is missing, unreadable or not a sound help file.
    // Quit closes the viewer (if it is open) and returns true.
    static bool request(const QString& helpFile, Command command, quint32 context = 0);

    // The open viewer window, or nullptr.
    static HelpViewer* instance();
    static QString helpOnHelpFileName() { return QStringLiteral("WINHELP.HLP"); }

    // Where the window goes when it opens for an owner window whose frame is
    // `owner` (an empty rectangle: no owner), given its frame size, the
    // least width it can be used at and the screen's available area: beside
    // the owner, on the right or else on the left, when there is room for
    // that width there; else over the owner's right part, just below its
    // top. Always inside `available`.
    static QRect placement(const QRect& owner, const QRect& available, const QSize& frameSize,
                           int minimumWidth);

    // What the window shows: the file's full path and the topic's name and
    // title (empty on a page of search results).
    QString currentFile() const { return m_path; }
    QString currentTopicName() const;
    QString currentTopicTitle() const;
    QString notice() const;
    const HelpFile& file() const { return m_file; }
    QTextBrowser* browser() const { return m_browser; }

    // Navigation, as the window's own buttons do it.
    void showContents();
    bool back();
    bool forward();
    // Lists the topics of the current file that contain every word of query.
    void search(const QString& query);
    // Follows a link of a topic: "#name" or "FILE.HLP#name".
    bool followLink(const QUrl& link);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    struct Place {
        QString path;
        int topic = -1; // -1: search results
        QString query;
    };

    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    static QString resolve(const QString& helpFile, const QString& relativeTo);
    void useFile(const QString& path, const HelpFile& file);
    bool openPath(const QString& path);
    void go(const Place& place);
    void display(const Place& place);
    void setNotice(const QString& text);
    void updateButtons();
    void followModal();
    void present();
    void placeOnOpening();
    // Once the window manager has framed the window: a frame that does not
    // lie wholly on the screen (its size was only guessed before) is moved,
    // and if need be cut, to lie on it.
    void keepFrameOnScreen();
    const QStringList& plainTexts();

    QString m_path;
    HelpFile m_file;
    QHash<QString, HelpFile> m_files;    // every file visited, by full path
    QHash<QString, QStringList> m_plain; // topic texts for searching, by full path
    QList<Place> m_history;
    int m_at = -1;
    QPointer<QWidget> m_owner;   // the modal dialog the viewer belongs to for now
    QRect m_placed;              // where it opened: its frame's corner, its inner size
    bool m_frameUnknown = false; // opened, and its real frame not seen yet

    QTextBrowser* m_browser = nullptr;
    QPushButton* m_contents = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_helpOnHelp = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_notice = nullptr;
};
