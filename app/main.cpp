#include "app/mainwindow.h"
#include "app/sdkloader.h"
#include "base/appglobals.h"
#include "base/i18n.h"
#include "platform/os/screendpi.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <memory>

namespace {

// The splash picture: the product-named bitmap in the install folder, shown
// frameless, on top and centred on the primary screen while the program starts.
std::unique_ptr<QWidget> showSplash()
{
    const QString path =
        QDir(installFolder()).filePath(QString::fromUtf8(productName()) + QStringLiteral(".bmp"));
    QPixmap picture;
    if (!picture.load(path))
        return nullptr;
    auto splash = std::make_unique<QWidget>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint |
                                                         Qt::WindowStaysOnTopHint);
    splash->setAttribute(Qt::WA_TranslucentBackground);
    auto *label = new QLabel(splash.get());
    label->setPixmap(picture);
    label->setScaledContents(true);
    splash->resize(picture.size());
    label->resize(picture.size());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize area = screen->geometry().size();
        splash->move((area.width() - splash->width()) / 2, (area.height() - splash->height()) / 2);
    }
    splash->show();
    QCoreApplication::processEvents();
    return splash;
}

} // namespace

int main(int argc, char **argv)
{
    languageCount = 21;
    zoomStepCount = 13;
    QCoreApplication::setOrganizationName(QString::fromUtf8(firmName()));
    QCoreApplication::setOrganizationDomain(QString::fromUtf8(webAddress()));
    QCoreApplication::setApplicationName(QString::fromUtf8(productName()));
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);

    std::unique_ptr<QWidget> splash = showSplash();

    // The libraries stay loaded for the whole run; without both camera libraries
    // the program ends at once, silently.
    static SdkBinding binding;
    if (!bindSdkLibraries(&binding))
        return -1;

    createI18nMap();
    screenDpi = systemScreenDpi();
    toolIconSize = dpiScale(22);
    bigButtonSize = dpiScale(48);

    int rc = 0;
    {
        auto window = std::make_unique<MainWindow>(nullptr);
        splash.reset();
        window->show();
        rc = app.exec();
    }
    destroyI18nMap();
    return rc;
}
