#pragma once
// The help window: one topic at a time, with its links, Back, Forward and Contents.

#include <QUrl>
#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Shows a topic; an empty address shows that the topic was not found.
    void showTopic(const QUrl& topic, int contextId);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
