// Hostile text in every text box of every screen: quotes, statement separators and comments,
// LIKE wildcards, a 100 kB paste, control characters and right-to-left text, each pasted into
// the real box found by its name and then saved as the operator would. What a box takes is
// stored exactly as the box holds it (read back from the database), what it refuses is refused
// with the screen's own message and changes no row, nothing fails, and a statement spliced out
// of the text would have dropped a table that is still there afterwards.

#include "app/gui/frmMDIMain.h"
#include "app/gui/startup.h"
#include "records/gui/listFillers.h"
#include "security/clsMD5.h"
#include "tests/support/fixture.h"
#include "tests/support/modal_driver.h"
#include "tests/support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidget>

using testing::child;
using testing::ModalDriver;
using testing::TestOffice;
using testing::trigger;

namespace {

const QDate Today(2026, 3, 5);

// Where a box sits and what it does with text.
enum class Kind {
    Text,     // taken up to `limit` characters and stored in `column`, longer ones refused
    Memo,     // any length, stored in `column`
    Refused,  // no hostile text is a number, a date or the right password: always refused
    Password, // the login prompt: only the password whose digest is stored logs in
};

struct Box
{
    const char* screen; // "project", "user", "time", "login", "password"
    const char* name;
    Kind kind;
    int limit;
    const char* refusal; // the screen's message for a text it does not take
    const char* column;
};

const Box Boxes[] = {
    {"project", "txtProjectNumber", Kind::Text, 10,
     "Valid Project Number Required, length must be > 1 character and < 11 characters",
     "strProjectNumber"},
    {"project", "txtProjectName", Kind::Text, 50,
     "Valid Project Name Required, length must be > 1 character and < 51 characters",
     "strProjectName"},
    {"project", "txtProjectDescription", Kind::Memo, 0, "", "memProjectDescription"},
    {"project", "txtCustomer", Kind::Text, 50,
     "Valid Customer Name Required, length must be < 51 characters", "strCustomer"},
    {"project", "txtDateCreated", Kind::Refused, 0, "Valid Date Required", ""},
    {"project", "txtDateClosed", Kind::Refused, 0, "Valid Date Required", ""},
    {"project", "txtEstimatedLabour", Kind::Refused, 0, "Numeric Value Required", ""},
    {"project", "txtEstimatedMaterial", Kind::Refused, 0, "Numeric Value Required", ""},
    {"project", "txtEstimatedTravel", Kind::Refused, 0, "Numeric Value Required", ""},
    {"user", "txtFirstName", Kind::Text, 30,
     "Valid First Name Required, length must be > 1 character and < 31 characters", "strFirstName"},
    {"user", "txtLastName", Kind::Text, 30,
     "Valid Last Name Required, length must be > 1 character and < 31 characters", "strLastName"},
    {"user", "txtAbbreviation", Kind::Text, 3, "Abbreviation can only be 3 characters",
     "strAbbreviation"},
    {"time", "txtDescription", Kind::Memo, 0, "", "memDescription"},
    {"time", "txtTime", Kind::Refused, 0, "You must include time for each timesheet entry", ""},
    {"login", "txtPassword", Kind::Password, 0, "Incorrect Password", ""},
    {"password", "txtOldPassword", Kind::Refused, 0, "Type in your old password correctly", ""},
    {"password", "txtNewPassword", Kind::Refused, 0,
     "The password contains invalid characters, valid characters are 1-9, A-Z, and a-z", ""},
    {"password", "txtRetype", Kind::Refused, 0, "Passwords do not match", ""},
};

// The pieces of SQL a text spliced into a statement would run: a statement of its own that
// drops the table "Canary", which every row checks afterwards.
const QString Drop = QStringLiteral("'); DROP TABLE \"Canary\"; --");

QString paste()
{
    // A 100 kB paste of every metacharacter, each repetition numbered so that a piece lost or
    // moved shows.
    QString text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += QStringLiteral("%1 O'Brien \"%_\"; -- %2 ").arg(i).arg(Drop);
    return text.left(100 * 1024);
}

struct Input
{
    const char* name;
    QString text;
};

QList<Input> inputs()
{
    return {
        {"quote", QStringLiteral("O'Brien's")},
        {"double quotes", QStringLiteral("say \"hi\"")},
        {"statement", Drop},
        {"comment", QStringLiteral("x -- y ;")},
        // Spliced into an UPDATE, the rest would set another column of the row.
        {"splice", QStringLiteral("x', \"strCustomer\" = 'spliced")},
        {"wildcards", QStringLiteral("100% _a_")},
        {"paste of 100 kB", paste()},
        {"control characters",
         QStringLiteral(
             "line\r\nbreaks\rand\u2028separators\u2029\ttab\x01\x1b[0m\x7f\x08\u00a0z")},
        {"NUL", QStringLiteral("before") + QChar(0) + QStringLiteral("after")},
        {"right-to-left",
         QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u202eabc\u202c \u0645\u0631\u062d\u0628\u0627")},
    };
}

QString digest(const QString& text)
{
    return clsMD5().MD5(text);
}

// Puts text into a box as a paste would, over everything it held. Returns what the box is to
// hold then: a one-line box takes the text up to its greatest length; a plain text box makes
// every line break and separator a line feed, and a no-break space a space, as its document
// gives its text back.
QString pasteInto(QWidget* box, const QString& text)
{
    box->setFocus(Qt::MouseFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
        line->insert(text);
        return text.left(line->maxLength());
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(box);
    if (!memo) {
        QTest::qFail("not a text box", __FILE__, __LINE__);
        return QString();
    }
    memo->selectAll();
    memo->insertPlainText(text);
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar breaks :
         {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        expected.replace(breaks, QLatin1Char('\n'));
    expected.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    return expected;
}

QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

} // namespace

Q_DECLARE_METATYPE(const Box*)

class TestHostileText : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestOffice> m_office;
    std::unique_ptr<testing::MessageRecorder> m_boxes;
    std::unique_ptr<testing::FailureWatch> m_watch;
    testing::SteppingClock m_clock{500, QDateTime(Today, QTime(9, 30))};
    qint32 m_admin = 0; // Super User, password "apple"
    qint32 m_pat = 0;   // a normal user
    qint32 m_alpha = 0; // project A-100, with one time of Pat's
    QString m_expected; // what the box under test is to hold after the paste

    frmMDIMain& main() { return *globalCode::mainWindow(); }

    // Every row of every table, for the rows a save must leave alone: `column` blanked wherever
    // it is, and the time entry `added` left out.
    QStringList everything(const QString& column = QString(), const QVariant& added = QVariant())
    {
        QStringList rows;
        for (const char* table : {"Project Details", "User Details", "Times", "Canary"}) {
            const QString sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table);
            QSqlQuery q(state().cnnMain.database());
            if (!q.exec(sql)) {
                rows << "cannot read " + QString::fromLatin1(table);
                continue;
            }
            while (q.next()) {
                const QSqlRecord record = q.record();
                if (QByteArray(table) == "Times" && added.isValid() &&
                    record.value("lngID").toInt() == added.toInt())
                    continue;
                QStringList values;
                for (int i = 0; i < record.count(); ++i)
                    values << (record.fieldName(i) == column ? QString()
                                                             : record.value(i).toString());
                rows << QString::fromLatin1(table) + ": " + values.join('|');
            }
        }
        return rows;
    }

    void logInAdmin()
    {
        m_office->insertLogin(m_admin);
        state().usrCurrent.loadUser(m_admin);
        main().enableToolBar();
    }

    QWidget* openScreen(const char* key)
    {
        main().doNavigation(key);
        QApplication::setActiveWindow(&main());
        if (!QTest::qWaitForWindowActive(&main()))
            return nullptr;
        return main().openedScreen(key);
    }

    void selectRow(QWidget* screen, const char* list, qint32 id)
    {
        QTreeWidgetItem* item = globalCode::findItemByKey(child<QTreeWidget>(screen, list),
                                                          QStringLiteral("Item_%1").arg(id));
        QVERIFY2(item, "the row is listed");
        child<QTreeWidget>(screen, list)->setCurrentItem(item);
    }

    // Opens the login screen, picks the user listed as `listed` and answers the prompt.
    void login(const QString& listed, const QString& password, QString* typed = nullptr)
    {
        ModalDriver prompt("frmPassword", [&](QWidget* w) {
            auto* box = child<QLineEdit>(w, "txtPassword");
            pasteInto(box, password);
            if (typed)
                *typed = box->text();
            child<QPushButton>(w, "btnOK")->click();
        });
        ModalDriver screen("frmLogin", [listed](QWidget* w) {
            auto* list = child<QTreeWidget>(w, "lvwUsers");
            const auto found = list->findItems(listed, Qt::MatchExactly, 0);
            QVERIFY2(!found.isEmpty(), qPrintable(listed));
            list->setCurrentItem(found.first());
            child<QPushButton>(w, "btnLogin")->click();
        });
        main().doNavigation("Login");
        QVERIFY(screen.acted());
        QVERIFY(prompt.acted());
    }

    // A maintenance screen: the text pasted into the box of the selected row, the box left with
    // Tab and OK pressed. Returns the box's text as it was left.
    QString maintain(const Box& box, const QString& text)
    {
        const bool project = QByteArray(box.screen) == "project";
        logInAdmin();
        QWidget* screen = openScreen(project ? "projectMaintenance" : "userMaintenance");
        if (!screen) {
            QTest::qFail("the screen did not open", __FILE__, __LINE__);
            return QString();
        }
        selectRow(screen, project ? "lvwProjects" : "lvwUsers", project ? m_alpha : m_pat);
        QWidget* edit = child<QWidget>(screen, box.name);
        m_expected = pasteInto(edit, text);
        const QString held = textOf(edit);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
        child<QPushButton>(screen, "btnOK")->click();
        QApplication::processEvents();
        return held;
    }

    // The time entry dialog on a new entry: the text in its box, a good value in the other,
    // and OK. Returns the box's text as it was left.
    QString addTime(const Box& box, const QString& text)
    {
        logInAdmin();
        if (!openScreen("timeSheet")) {
            QTest::qFail("the timesheet did not open", __FILE__, __LINE__);
            return QString();
        }
        QString held;
        ModalDriver dialog("frmTime", [&](QWidget* w) {
            child<QComboBox>(w, "cboProject")->setCurrentIndex(0);
            pasteInto(child<QPlainTextEdit>(w, "txtDescription"), "Work");
            pasteInto(child<QLineEdit>(w, "txtTime"), "1.5");
            QWidget* edit = child<QWidget>(w, box.name);
            m_expected = pasteInto(edit, text);
            held = textOf(edit);
            child<QPushButton>(w, "btnOK")->click();
            if (w->isVisible()) {
                child<QLineEdit>(w, "txtTime")->setText("1");
                child<QPushButton>(w, "btnCancel")->click();
            }
        });
        auto* list = child<QTreeWidget>(main().openedScreen("timeSheet"), "lvwTimes");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F3);
        if (!dialog.acted())
            QTest::qFail("the time entry dialog did not open", __FILE__, __LINE__);
        return held;
    }

    // The password change of the logged-in Super User: the text in one box, right values in
    // the others.
    void changePassword(const Box& box, const QString& text)
    {
        login("Administrator, System", "apple");
        QCOMPARE(state().usrCurrent.lngUserID, m_admin);
        ModalDriver dialog("frmSetPassword", [&](QWidget* w) {
            const QString name = QString::fromLatin1(box.name);
            pasteInto(child<QLineEdit>(w, "txtOldPassword"),
                      name == "txtOldPassword" ? text : "apple");
            pasteInto(child<QLineEdit>(w, "txtNewPassword"),
                      name == "txtNewPassword" ? text : "Pear42");
            // A new password is typed twice: the retyped one is the same text.
            pasteInto(child<QLineEdit>(w, "txtRetype"), name != "txtOldPassword" ? text : "Pear42");
            child<QPushButton>(w, "btnOK")->click();
            QVERIFY(w->isVisible());
            w->close();
        });
        trigger(main().menuItem("mnuPassword"));
        QVERIFY(dialog.acted());
    }

private slots:
    void init()
    {
        m_office = std::make_unique<TestOffice>();
        m_boxes = std::make_unique<testing::MessageRecorder>();
        m_watch = std::make_unique<testing::FailureWatch>();
        platform::setClock(&m_clock);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        if (!testing::engineAvailable())
            return;
        m_admin = m_office->insertUser("System", "Administrator", "ADM", 4, digest("apple"));
        m_pat = m_office->insertUser("Pat", "Brown", "PB", 1, digest("apple"));
        m_alpha = m_office->insertProject("A-100", "Alpha", "Acme", m_pat);
        m_office->insertTime(m_alpha, m_pat, QDate(2026, 2, 2), 2.5, false, "First");
        m_office->execute("CREATE TABLE \"Canary\" (\"lngID\" INTEGER)");
        m_office->execute("INSERT INTO \"Canary\" (\"lngID\") VALUES (1)");
        globalCode::initialise();
    }

    void cleanup()
    {
        if (globalCode::mainWindow()) {
            main().tmrTask()->stop();
            globalCode::releaseProgram();
        }
        m_watch.reset();
        m_boxes.reset();
        m_office.reset();
        QLocale::setDefault(QLocale::c());
        testing::resetHooks();
    }

    void hostileText_data()
    {
        QTest::addColumn<const Box*>("box");
        QTest::addColumn<QString>("text");
        for (const Box& box : Boxes)
            for (const Input& input : inputs())
                QTest::addRow("%s %s: %s", box.screen, box.name, input.name) << &box << input.text;
    }
    void hostileText()
    {
        TR_REQUIRE_ENGINE();
        QFETCH(const Box*, box);
        QFETCH(QString, text);
        const QString screen = QString::fromLatin1(box->screen);
        const QStringList before = everything();
        const QStringList others = everything(box->column); // all but the box's own column

        if (box->kind == Kind::Password) {
            // A user whose password is the text as the box takes it (its first ten characters).
            const QString taken = text.left(10);
            const qint32 owner = m_office->insertUser("Hostile", "Owner", "HO", 1, digest(taken));
            QString typed;
            login("Brown, Pat", text, &typed);
            QCOMPARE(typed, taken);
            QCOMPARE(m_boxes->texts(), QStringList{box->refusal});
            QCOMPARE(state().usrCurrent.lngUserID, 0);
            m_boxes->shown.clear();
            login("Owner, Hostile", text);
            QCOMPARE(m_boxes->texts(), QStringList());
            QCOMPARE(state().usrCurrent.lngUserID, owner);
            QCOMPARE(m_office->scalar("SELECT count(*) FROM \"Canary\"").toInt(), 1);
            return;
        }

        QString held;
        if (screen == "project" || screen == "user")
            held = maintain(*box, text);
        else if (screen == "time")
            held = addTime(*box, text);
        else
            changePassword(*box, text);
        if (QTest::currentTestFailed())
            return;

        // The box holds the paste as it takes text.
        if (screen != "password") {
            QCOMPARE(held.size(), m_expected.size());
            QVERIFY2(held == m_expected, "the box holds what was pasted");
        }
        const bool taken = box->kind == Kind::Memo || (box->kind == Kind::Text && !held.isEmpty() &&
                                                       held.size() <= box->limit);
        if (!taken) {
            QVERIFY(!m_boxes->shown.isEmpty());
            for (const QString& shown : m_boxes->texts())
                QCOMPARE(shown, QString::fromLatin1(box->refusal));
            QCOMPARE(everything(), before);
            return;
        }
        if (held.contains(QChar(0))) {
            // No engine stores the character NUL: the save fails with a message that says so,
            // on both alike, and changes nothing.
            QCOMPARE(m_watch->errors.reports.size(), 1);
            QVERIFY2(m_watch->errors.reports.first().description.contains("NUL (code 0)"),
                     qPrintable(m_watch->errors.reports.first().description));
            QVERIFY(m_watch->takePlaces().first().endsWith(".btnOK_Click"));
            QCOMPARE(everything(), before);
            return;
        }
        QCOMPARE(m_boxes->texts(), QStringList());
        const QString table = screen == "project" ? "Project Details"
                              : screen == "user"  ? "User Details"
                                                  : "Times";
        const QString key = screen == "project" ? "lngProjectID"
                            : screen == "user"  ? "lngUserID"
                                                : "lngID";
        const QVariant id = screen == "project" ? QVariant(m_alpha)
                            : screen == "user"
                                ? QVariant(m_pat)
                                : m_office->scalar("SELECT max(\"lngID\") FROM \"Times\"");
        const QString stored =
            m_office
                ->scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?")
                             .arg(box->column, table, key),
                         {id})
                .toString();
        QCOMPARE(stored.size(), held.size());
        QVERIFY2(stored == held, "stored as the box holds it");
        // Found again by the text itself, as a bound value compared exactly.
        QCOMPARE(m_office
                     ->scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?")
                                  .arg(table, box->column),
                              {held})
                     .toInt(),
                 1);
        // Nothing else changed: a text spliced into the statement would have set another column
        // ("splice") or dropped a table ("statement").
        QCOMPARE(everything(box->column, screen == "time" ? id : QVariant()), others);
    }
};

TR_WIDGETS_TEST_MAIN(TestHostileText)
#include "test_hostileText.moc"
