#pragma once
// One row of "Times".

#include <QDate>
#include <QString>
#include <QtGlobal>

class clsTime
{
public:
    qint32 lngID = 0;  // 0: stands for no row
    qint32 lngUserID = 0;
    qint32 lngProjectID = 0;
    QString strDescription;
    QDate datDate;
    float dblHours = 0;  // single precision, as stored
    bool blnInvoiced = false;
};
