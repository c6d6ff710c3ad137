#pragma once
// One row of "Project Details".

#include "records/currency.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

class clsProject
{
public:
    qint32 lngProjectID = 0;  // 0: stands for no row
    QString strProjectNumber;
    QString strProjectName;
    QString strProjectDescription;
    QString strCustomer;
    QDate datCreated;
    QDate datClosed;
    qint32 lngCreatedByID = 0;
    qint32 lngManagerID = 0;
    Currency curBudgetLabour;
    Currency curBudgetMaterial;
    Currency curBudgetTravel;
};
