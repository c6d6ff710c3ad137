#pragma once
// Acts once on a modal window of a given object name as soon as it is shown, for tests of code
// that opens dialogs with exec(), then closes it if the action did not. Whatever modal window is
// still open after the time limit is closed, so that a failed check cannot leave the test
// waiting. An action stopped by a kit helper (a missing control) has failed the test already.

#include "tests/support/widgets.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace testing {

class ModalDriver : public QObject
{
public:
    ModalDriver(const QString& objectName, std::function<void(QWidget*)> act, int limitMs = 15000)
        : m_name(objectName)
        , m_act(std::move(act))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != m_name)
                return;
            m_poll.stop();
            m_acted = true;
            try {
                m_act(modal);
            } catch (const TestStopped&) {
            }
            if (QApplication::activeModalWidget() == modal)
                modal->close();
        });
        m_poll.start(5);
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, [this] {
            m_poll.stop();
            for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) {
                QApplication::activeModalWidget()->close();
                QApplication::processEvents();
            }
        });
        m_limit.start(limitMs);
    }
    bool acted() const { return m_acted; }

private:
    QString m_name;
    std::function<void(QWidget*)> m_act;
    QTimer m_poll;
    QTimer m_limit;
    bool m_acted = false;
};

} // namespace testing
