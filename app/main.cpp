#include "app/appglobals.h"
#include "app/i18n.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QCoreApplication::setOrganizationName(QString::fromUtf8(firmName()));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(webAddress()));
    QCoreApplication::setApplicationName(QString::fromUtf8(productName()));
    QApplication app(argc, argv);
    createI18nMap();
    QMainWindow window;
    window.setWindowTitle(QString::fromUtf8(productName()));
    window.show();
    const int rc = app.exec();
    destroyI18nMap();
    return rc;
}
