/*
 * Keeps a naming rule in `current` and edits it through widgets whose slots each write one field
 * back and, except for the step, redraw the example line. Paths, stems and extensions come from
 * SaveNaming, which works from fields of `current`, the video flag and the clock. setRule loads
 * the widgets and should come before nextFilePath, because building the widgets stores nothing in
 * `current`. The clock and the folder dialog are replaceable functions, so a caller can fix the
 * time or choose a folder without a dialog.
 */
#include "app/kvsavepanel.h"

#include "base/i18n.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Index of the last rulesCombo entry, the one rule that shows a start value and a step.
// `current.rules` is the bare combo index, so moving an entry changes the meaning of rules handed
// to setRule.
constexpr int counterRule = 4;

QString folderFromDialog(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

} // namespace

KvSavePanel::KvSavePanel(bool video, QWidget *parent)
    : QWidget(parent), video(video), clock([] { return QDateTime::currentDateTime(); }),
      chooseFolder(folderFromDialog)
{
    buildWidgets();
}

void KvSavePanel::setClock(Clock c)
{
    // An empty function selects the system clock, because calling an empty std::function throws
    // std::bad_function_call.
    clock = c ? std::move(c) : Clock([] { return QDateTime::currentDateTime(); });
}

void KvSavePanel::setFolderChooser(FolderChooser chooser)
{
    chooseFolder = chooser ? std::move(chooser) : FolderChooser(folderFromDialog);
}

void KvSavePanel::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title = new QLabel(i18nText(video ? "ids_record" : "ids_quicksave"), this);
    layout->addWidget(title);
    layout->addSpacing(1);

    auto *dirGroup = new QGroupBox(i18nText("IDD_AUTO.dir"), this);
    auto *dirGrid = new QGridLayout(dirGroup);
    dirGrid->addWidget(new QLabel(i18nText("IDD_AUTO.base"), dirGroup), 0, 0);
    pathEdit = new QLineEdit(dirGroup);
    pathEdit->setObjectName(QStringLiteral("pathEdit"));
    // Not editable by hand: the text has no slot, and onBrowsePath sets it together with
    // `current.path`.
    pathEdit->setEnabled(false);
    dirGrid->addWidget(pathEdit, 0, 1, 1, 6);
    browseButton = new QToolButton(dirGroup);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    browseButton->setText(QStringLiteral("..."));
    browseButton->setFocusPolicy(Qt::NoFocus);
    dirGrid->addWidget(browseButton, 0, 7);
    dirGrid->addWidget(new QLabel(i18nText("IDD_AUTO.sub"), dirGroup), 1, 0);
    subPathCombo = new QComboBox(dirGroup);
    subPathCombo->setObjectName(QStringLiteral("subPathCombo"));
    const QString sep = QString(QDir::separator());
    // The positions are the subPath values: 0 for none, 1 for a date folder, 2 for year, month and
    // day. A new entry belongs at the end, or existing values would select another layout.
    subPathCombo->addItem(i18nText("ids_none"));
    subPathCombo->addItem(i18nText("ids_date") + QStringLiteral("(YYMMDD)"));
    subPathCombo->addItem(i18nText("ids_year") + QStringLiteral("(YYYY)") + sep +
                          i18nText("ids_month") + QStringLiteral("(MM)") + sep +
                          i18nText("ids_day") + QStringLiteral("(DD)"));
    dirGrid->addWidget(subPathCombo, 1, 1, 1, 7);
    layout->addWidget(dirGroup);
    layout->addSpacing(2);

    auto *fileGroup = new QGroupBox(i18nText("ids_file"), this);
    auto *fileGrid = new QGridLayout(fileGroup);
    fileGrid->addWidget(new QLabel(i18nText("IDD_AUTO.for"), fileGroup), 0, 0);
    rulesCombo = new QComboBox(fileGroup);
    rulesCombo->setObjectName(QStringLiteral("rulesCombo"));
    rulesCombo->addItems({QStringLiteral("yymmddHHMMSS"), QStringLiteral("yyyymmddHHMMSS"),
                          QStringLiteral("yy-mm-dd-HH-MM-SS"),
                          QStringLiteral("yyyy-mm-dd-HH-MM-SS"), i18nText("ids_nameformatnnnn")});
    rulesCombo->setCurrentIndex(counterRule);
    fileGrid->addWidget(rulesCombo, 0, 1, 1, 7);
    fileGrid->addWidget(new QLabel(i18nText("IDD_AUTO.pre"), fileGroup), 1, 0);
    prefixEdit = new QLineEdit(fileGroup);
    prefixEdit->setObjectName(QStringLiteral("prefixEdit"));
    fileGrid->addWidget(prefixEdit, 1, 1, 1, 7);
    numberLabel = new QLabel(i18nText("ids_startvalue") + QStringLiteral(":"), fileGroup);
    fileGrid->addWidget(numberLabel, 2, 0);
    numberSpin = new QSpinBox(fileGroup);
    numberSpin->setObjectName(QStringLiteral("numberSpin"));
    numberSpin->setRange(1, INT_MAX);
    numberSpin->setSingleStep(1);
    numberSpin->setValue(1);
    fileGrid->addWidget(numberSpin, 2, 1, 1, 3);
    incLabel = new QLabel(i18nText("ids_inc") + QStringLiteral(":"), fileGroup);
    fileGrid->addWidget(incLabel, 2, 4);
    incSpin = new QSpinBox(fileGroup);
    incSpin->setObjectName(QStringLiteral("incSpin"));
    incSpin->setRange(1, 9999);
    incSpin->setSingleStep(1);
    incSpin->setValue(1);
    fileGrid->addWidget(incSpin, 2, 5, 1, 3);
    fileGrid->addWidget(new QLabel(i18nText("ids_ftype"), fileGroup), 3, 0);
    typeCombo = new QComboBox(fileGroup);
    typeCombo->setObjectName(QStringLiteral("typeCombo"));
    if (video)
        typeCombo->addItem(QStringLiteral("mp4"));
    else
        typeCombo->addItems({QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tif"),
                             QStringLiteral("fits")});
    // The video list has the single entry mp4, which leaves nothing to choose, so its combo is
    // greyed out.
    typeCombo->setEnabled(typeCombo->count() > 1);
    fileGrid->addWidget(typeCombo, 3, 1, 1, 7);
    layout->addWidget(fileGroup);
    layout->addSpacing(2);

    exampleLabel = new QLabel(QStringLiteral("0001.png"), this);
    exampleLabel->setObjectName(QStringLiteral("exampleLabel"));
    exampleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(exampleLabel);
    layout->addStretch();

    // Connected last, so the initial values set above reach no slot and `current` keeps its
    // defaults until setRule or an edit.
    connect(browseButton, &QToolButton::clicked, this, &KvSavePanel::onBrowsePath);
    connect(prefixEdit, &QLineEdit::textChanged, this, &KvSavePanel::onCurPrefixChanged);
    connect(numberSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KvSavePanel::onCurNumberChanged);
    connect(incSpin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &KvSavePanel::onCurIncChanged);
    connect(subPathCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvSavePanel::onCurSubPathChanged);
    connect(rulesCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvSavePanel::onCurRulesChanged);
    connect(typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvSavePanel::onCurTypeChanged);
}

void KvSavePanel::setRule(const SaveNamingPair &pair)
{
    // The panel takes its half of the pair by its fixed kind, so both save pages can be given the
    // same SaveNamingPair.
    const SaveNamingRule &given = video ? pair.video : pair.image;
    current = given;
    pathEdit->setText(QDir::toNativeSeparators(given.path));
    prefixEdit->setText(given.prefix);
    numberSpin->setValue(given.number);
    // The box clamps what lies outside its range: a step of 20000 becomes 9999, the slot stores
    // 9999 in `current.inc`, and the second assignment to `current` below brings 20000 back.
    incSpin->setValue(given.inc);
    // An index the combo lacks selects nothing: type 7 in the four-entry image list leaves the
    // combo at -1.
    typeCombo->setCurrentIndex(given.type);
    subPathCombo->setCurrentIndex(given.subPath);
    rulesCombo->setCurrentIndex(given.rules);
    // The widgets' slots stored clamped or "no entry" values; the rule itself is kept
    // as it was given, so what is written back equals what was read.
    current = given;
    // Needed although onCurRulesChanged does the same: that slot runs only when the index changes,
    // and loading rule 4 into a combo already at 4 sends no signal.
    numberLabel->setVisible(current.rules == counterRule);
    numberSpin->setVisible(current.rules == counterRule);
    incLabel->setVisible(current.rules == counterRule);
    incSpin->setVisible(current.rules == counterRule);
    refreshExample();
}

SaveNamingRule KvSavePanel::rule() const
{
    return current;
}

QString KvSavePanel::nextFilePath()
{
    // Taken from the combo, so an index without an entry, which setRule had kept as given, becomes
    // -1 from here on.
    current.subPath = subPathCombo->currentIndex();
    // Drawn before the counter advances: with number 5 and step 2 the example is made from 5, the
    // number about to be used, and not from 7.
    refreshExample();
    // SaveNaming works on `current` itself, so the advanced number is seen through rule().
    // numberSpin is not updated here.
    return SaveNaming::nextFilePath(current, video, clock());
}

QString KvSavePanel::subPathFor(int subPath) const
{
    return SaveNaming::subPathFor(subPath, clock().date());
}

QString KvSavePanel::exampleStem(int rules) const
{
    // The rule is the caller's while the number is the panel's, so another rule can be previewed
    // without changing `current`.
    return SaveNaming::exampleStem(rules, clock(), current.number);
}

QString KvSavePanel::extensionFor(const QString &base) const
{
    return base + SaveNaming::extensionFor(video, current.type);
}

QString KvSavePanel::uniqueFileName(const QString &base) const
{
    return SaveNaming::uniqueFileName(base, SaveNaming::extensionFor(video, current.type));
}

void KvSavePanel::refreshExample()
{
    // Reads `current` and not the widgets, so a slot must store its field before it calls this.
    exampleLabel->setText(
        QDir::toNativeSeparators(SaveNaming::examplePath(current, video, clock())));
}

QString KvSavePanel::exampleText() const
{
    return exampleLabel->text();
}

void KvSavePanel::onBrowsePath()
{
    // The line shows native separators, so the text goes back to the '/' form before it serves as
    // the start folder. With no folder set, the dialog starts in the movies location, for images
    // too.
    QString start = QDir::fromNativeSeparators(pathEdit->text());
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString folder = chooseFolder(this, start);
    // A cancelled dialog gives an empty string, which leaves the old folder in force.
    if (!folder.isEmpty()) {
        current.path = folder;
        pathEdit->setText(QDir::toNativeSeparators(folder));
    }
    refreshExample();
}

void KvSavePanel::onCurPrefixChanged(const QString &text)
{
    current.prefix = text;
    refreshExample();
}

void KvSavePanel::onCurNumberChanged(int value)
{
    current.number = value;
    refreshExample();
}

void KvSavePanel::onCurIncChanged(int value)
{
    current.inc = value;
}

void KvSavePanel::onCurSubPathChanged(int index)
{
    current.subPath = index;
    refreshExample();
}

void KvSavePanel::onCurRulesChanged(int index)
{
    current.rules = index;
    // An index other than 4, including -1 for no selection, hides the start value and the step
    // with their labels.
    const bool counter = index == counterRule;
    numberLabel->setVisible(counter);
    numberSpin->setVisible(counter);
    incLabel->setVisible(counter);
    incSpin->setVisible(counter);
    refreshExample();
}

void KvSavePanel::onCurTypeChanged(int index)
{
    // The index also decides the extension in extensionFor and uniqueFileName, so both follow the
    // change at once.
    current.type = index;
    refreshExample();
}
