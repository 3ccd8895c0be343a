#pragma once

#include "base/appglobals.h"
#include "base/i18n.h"
#include "base/kvmessagebox.h"
#include "base/sdkbinding.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QStringList>

#include <functional>

// Whether the text map starts empty or with the English texts (data functions may
// read texts before any window loads them).
enum class ShellTexts
{
    Empty,
    English
};

// The build's install folder (it holds i18n/en.xml) as the program folder, and the
// text map.
inline void setUpTexts(ShellTexts texts)
{
    setProgramFolderForTesting(QStringLiteral(OSTREL_BIN_DIR));
    createI18nMap();
    if (texts == ShellTexts::English)
        loadI18n(i18nMap, QStringLiteral("en"));
}

// Settings in test mode under a fixed organisation and the application name given,
// whatever the edition's names are.
inline void setUpTestSettings(const QString &application = QStringLiteral("Ostrel"))
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("Harbeck"));
    QCoreApplication::setApplicationName(application);
}

// The text map with the English texts of the source tree, for tests that run
// without the program's folder.
inline void setUpSourceTexts()
{
    createI18nMap();
    loadI18nFrom(i18nMap, QStringLiteral(OSTREL_SOURCE_DIR "/resources/i18n"),
                 QStringLiteral("en"));
}

// The program as the tests of the shell run it: settings in test mode under the
// program's own names, its folder and the text map.
inline void setUpShellTest(ShellTexts texts)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QString::fromUtf8(firmName()));
    QCoreApplication::setApplicationName(QString::fromUtf8(productName()));
    setUpTexts(texts);
}

// Every message box answered at once and its text kept in texts; the answer is Ok
// unless answer gives another (asked at each box).
inline void answerMessageBoxes(QStringList &texts, std::function<int()> answer = {})
{
    KvMessageBox::setTestResponder([&texts, answer](KvMessageBox &box) {
        texts << box.text();
        return answer ? answer() : int(KvMessageBox::Ok);
    });
}

// Undoes the set-up: no answers to message boxes, no bound libraries, no text map.
inline void tearDownShellTest()
{
    KvMessageBox::setTestResponder(nullptr);
    sdkBinding = nullptr;
    destroyI18nMap();
}
