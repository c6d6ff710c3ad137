#include "security/securityCode.h"

#include "records/program_state.h"
#include "security/clsMD5.h"
#include "security/password_rules.h"
#include "settings/iniCode.h"
#include "store/commands.h"

namespace securityCode {

QString defaultPassword()
{
    // A setting that cannot be read (the settings file could not be written, so the default was
    // never stored) comes back empty; an empty password, or one the password rules refuse,
    // would let users in without a password they could have chosen. The delivered one stands in.
    const QString configured =
        iniCode::readINIFile(QStringLiteral("default"), QStringLiteral("DefaultPassword"));
    if (validatePassword(configured) != 1)
        return QStringLiteral("8461");
    return configured;
}

void wireProgramState(ProgramState& state)
{
    ProgramState* s = &state;
    s->loginCheck = [s] {
        const qint32 user = s->usrCurrent.lngUserID;
        return user <= 0 || stillLoggedIn(user);
    };
    s->defaultPasswordDigest = [] { return clsMD5().MD5(defaultPassword()); };
}

void AddPasswordColumn()
{
    ProgramState& s = state();
    const QString column = QStringLiteral("strPassword");
    if (s.cnnMain.columns(QStringLiteral("User Details")).contains(column))
        return;
    s.cnnMain.execute(
        QStringLiteral("ALTER TABLE \"User Details\" ADD \"strPassword\" VARCHAR(100)"));

    const QString digest = clsMD5().MD5(defaultPassword());
    Recordset rs = globalCode::getRecordset(s.commands.cmdUsersByName);
    while (!rs.eof()) {
        const QVariant stored = rs.value(column);
        if (stored.isNull() || stored.toString().isEmpty()) {
            rs.setValue(column, digest);
            rs.update();
        }
        rs.moveNext();
    }
    rs.close();
}

} // namespace securityCode
