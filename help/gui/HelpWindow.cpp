/*
 * A top-level help window that shows one topic at a time in a text browser and holds Back,
 * Forward, Contents and Close buttons above it. The browser's history signals enable and disable
 * Back and Forward, and Contents always returns to the topic of context 0. showTopic either loads
 * a topic address or writes an in-place "not found" page. The window deletes itself when closed,
 * so any holder must keep it through a guarded pointer.
 */
#include "help/gui/HelpWindow.h"

#include "help/gui/html_help.h"
#include "platform/platform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(platform::productName() + QStringLiteral(" Help"));
    // Closing deletes the window; a new one must be made for the next request.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("contentsButton"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("backButton"));
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    forward->setObjectName(QStringLiteral("forwardButton"));
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    close->setObjectName(QStringLiteral("closeButton"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("topicView"));
    m_browser->setAccessibleName(QStringLiteral("Help topic"));
    // Links inside a topic open in this same browser, so they enter its Back/Forward history.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);

    // Both start disabled because a new browser has no history yet; the two connections below keep
    // them in step from then on.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(contents, &QPushButton::clicked, this,
            [this] { m_browser->setSource(globalCode::helpTopic(0)); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    resize(760, 560);
}

// An invalid address is what helpTopic returns for an unknown identifier: contextId 1500, for
// example, has no case there, so the page reads "no topic number 1500".
void HelpWindow::showTopic(const QUrl& topic, int contextId)
{
    if (topic.isValid()) {
        m_browser->setSource(topic);
        return;
    }
    m_browser->setHtml(QStringLiteral("<h2>Topic not found</h2><p>The help has no topic number %1. "
                                      "Press <b>Contents</b> to see the topics there are.</p>")
                           .arg(contextId));
}
