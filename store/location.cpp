/*
 * Turns the text of a database location into a Location and back. Location::parse trims the text
 * and hands anything beginning with postgresql: or postgres:, in any case, to parsePostgreSQL; any
 * other text becomes an SQLite path as written. parsePostgreSQL refuses a password before any
 * message repeats the location. It then checks spaces, options, fragments and percent escapes,
 * splits host from port (a bracketed address or a name), and takes the database from the one path
 * segment, decoding user, host name and database. toString writes a PostgreSQL location back out,
 * always with its port.
 */
#include "errors/failure.h"
#include "store/engine.h"
#include "store/storeInternals.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// A location refused for the reason given, which completes the sentence.
Failure invalid(const QString& location, const QString& reason)
{
    return Failure(Failure::InvalidLocation,
                   QStringLiteral("The database location \"%1\" is not a valid PostgreSQL "
                                  "location (postgresql://user@host:port/database): %2.")
                       .arg(location, reason),
                   StoreSource);
}

// Whether every "%" of a part of the location is followed by two hexadecimal digits.
bool escapesAreWhole(const QString& part)
{
    // The lookahead matches a "%" without two hexadecimal digits after it: "db%zz" and a trailing
    // "%2" match, "%20" does not.
    static const QRegularExpression broken(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    return !broken.match(part).hasMatch();
}

QString decoded(const QString& part)
{
    // The escapes are read as UTF-8 bytes, so "%C3%A9" becomes é; callers check that every escape
    // is whole first.
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// A PostgreSQL location: postgresql://[user@]host[:port]/database. rest is what follows
// "postgresql:".
Location parsePostgreSQL(const QString& location, const QString& rest)
{
    if (!rest.startsWith(QLatin1String("//")))
        throw invalid(location, QStringLiteral("it must begin with postgresql://"));
    const QString afterScheme = rest.mid(2);
    const qsizetype slash = afterScheme.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? afterScheme : afterScheme.left(slash);
    // The last "@" splits the two parts, so "ann@x@srv:5433" gives user info "ann@x" and host part
    // "srv:5433".
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    const QString userInfo = at < 0 ? QString() : authority.left(at);
    // Before anything of the location is repeated in a message.
    if (userInfo.contains(QLatin1Char(':')))
        throw Failure(Failure::InvalidLocation,
                      QStringLiteral("The database location must not hold a password. Put it "
                                     "in ~/.pgpass or let the server authenticate you."),
                      StoreSource);
    // The whole location is checked, scheme included; parse has already trimmed its ends, so only
    // an inner space is refused.
    for (const QChar ch : location) {
        if (ch.isSpace())
            throw invalid(location, QStringLiteral("it holds a space; write one inside a name "
                                                   "as %20"));
    }
    if (afterScheme.contains(QLatin1Char('?')))
        throw invalid(location, QStringLiteral("options after \"?\" are not supported"));
    if (afterScheme.contains(QLatin1Char('#')))
        throw invalid(location, QStringLiteral("it holds a \"#\""));
    if (!escapesAreWhole(afterScheme))
        throw invalid(location, QStringLiteral("it holds a \"%\" that is not followed by two "
                                               "hexadecimal digits"));

    Location loc;
    loc.engine = Engine::PostgreSQL;
    loc.user = decoded(userInfo);

    // With no "@", at is -1 and mid(0) keeps the whole authority as host and port.
    QString host = authority.mid(at + 1);
    QString port;
    // A bracketed IPv6 address: "[::1]:5433" gives host "::1" and port "5433". It is not
    // percent-decoded, and the check below lets through only hexadecimal digits, colons and dots.
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            throw invalid(location,
                          QStringLiteral("the server address \"%1\" lacks its \"]\"").arg(host));
        const QString after = host.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            throw invalid(location, QStringLiteral("\"%1\" follows the server address").arg(after));
        if (!after.isEmpty())
            port = after.mid(1);
        host = host.mid(1, close - 1);
        static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f:.]+$"));
        if (!address.match(host).hasMatch())
            throw invalid(location,
                          QStringLiteral("the server address \"%1\" is not valid").arg(host));
    } else {
        // The first colon splits, so "srv:54:32" leaves the port "54:32", which is later refused
        // as not a number.
        const qsizetype colon = host.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            port = host.mid(colon + 1);
            host = host.left(colon);
            if (port.isEmpty())
                throw invalid(location, QStringLiteral("the port is empty"));
        }
        // "%" is allowed because escapes are decoded only after this check. An empty name passes
        // here and is refused as naming no server.
        static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._%-]*$"));
        if (!name.match(host).hasMatch())
            throw invalid(location,
                          QStringLiteral("the server name \"%1\" holds a character a server name "
                                         "cannot have")
                              .arg(host));
        host = decoded(host);
    }
    if (host.isEmpty())
        throw invalid(location, QStringLiteral("it names no server"));
    loc.host = host;

    if (!port.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!digits.match(port).hasMatch())
            throw invalid(location, QStringLiteral("the port \"%1\" is not a number").arg(port));
        bool ok = false;
        // The digit check rules out a sign. toInt fails on a number too large for an int, so
        // "99999999999" is refused like "0" or "65536".
        const int number = port.toInt(&ok);
        if (!ok || number < 1 || number > 65535)
            throw invalid(location,
                          QStringLiteral("the port %1 is not between 1 and 65535").arg(port));
        loc.port = number;
    } else if (authority.mid(at + 1).endsWith(QLatin1Char(':'))) {
        throw invalid(location, QStringLiteral("the port is empty"));
    }

    // Without a "/" there is no database; "srv/a/b" gives the path "a/b", which is refused.
    const QString path = slash < 0 ? QString() : afterScheme.mid(slash + 1);
    if (path.isEmpty())
        throw invalid(location, QStringLiteral("it names no database"));
    if (path.contains(QLatin1Char('/')))
        throw invalid(location, QStringLiteral("the database name \"%1\" holds a \"/\"").arg(path));
    loc.database = decoded(path);
    return loc;
}

} // namespace

Location Location::parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const QLatin1String scheme : {QLatin1String("postgresql:"), QLatin1String("postgres:")}) {
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive))
            return parsePostgreSQL(trimmed, trimmed.mid(scheme.size()));
    }
    Location loc;
    loc.engine = Engine::SQLite;
    // Nothing is checked here: any other text, even an empty one, is taken as a file path.
    loc.path = trimmed;
    return loc;
}

QString Location::toString() const
{
    if (engine == Engine::SQLite)
        return path;
    // Written out by hand: QUrl would read a host "4" as the address 0.0.0.4 and take a "%41"
    // in a database name for an "A", so the text would no longer name the same database.
    const auto encoded = [](const QString& part) {
        return QString::fromLatin1(QUrl::toPercentEncoding(part));
    };
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += encoded(user) + QLatin1Char('@');
    text += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']')
                                            : encoded(host);
    return text + QStringLiteral(":%1/").arg(port) + encoded(database);
}
