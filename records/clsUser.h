#pragma once
// One row of "User Details".

#include <QString>
#include <QtGlobal>

class clsUser
{
public:
    qint32 lngUserID = 0;  // 0: stands for no row
    QString strFirstName;
    QString strLastName;
    QString strAbbreviation;
    quint8 bytSecurityLevel = 0;  // 1 Normal User .. 4 Super User; 0 none chosen
    QString strMD5;               // password digest; "" when the user has none

private:
    QString m_defaultPassword;  // the plain default password, only while adding
};
