#include "errors/failure.h"
#include "store/engine.h"
#include "store/storeInternals.h"

#include <QUrl>

Location Location::parse(const QString& text)
{
    Location loc;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        trimmed.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("The database location \"%1\" is not a valid PostgreSQL "
                                         "location (postgresql://user@host:port/database).")
                              .arg(url.toString(QUrl::RemovePassword)),
                          StoreSource);
        if (!url.password().isEmpty())
            throw Failure(Failure::InvalidLocation,
                          QStringLiteral("The database location must not hold a password. Put it "
                                         "in ~/.pgpass or let the server authenticate you."),
                          StoreSource);
        loc.engine = Engine::PostgreSQL;
        loc.user = url.userName();
        loc.host = url.host();
        loc.port = url.port(5432);
        loc.database = url.path().mid(1);
        if (loc.database.isEmpty())
            loc.database = loc.user.isEmpty() ? QStringLiteral("tallyroll") : loc.user;
        return loc;
    }
    loc.engine = Engine::SQLite;
    loc.path = trimmed;
    return loc;
}

QString Location::toString() const
{
    if (engine == Engine::SQLite)
        return path;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}
