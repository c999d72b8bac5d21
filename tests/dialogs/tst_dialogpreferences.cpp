// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "dialogs/DialogPreferences.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTranslator>

#include <limits>
#include <memory>

namespace {

// FillDefaults works on the map it is handed; starting from an empty one gives the defaults and
// nothing else.
SettingsMap Defaults()
{
    SettingsMap settings;
    SettingsStore::FillDefaults(settings);
    return settings;
}

// Takes the map by value, so the caller's copy stays as it was and calls can be nested to change
// several keys. An existing key gets the new value.
SettingsMap With(SettingsMap settings, const QString& key, const QVariant& value)
{
    settings.insert(key, value);
    return settings;
}

// What the window gives back for the first run's defaults.
SettingsMap DefaultsShown()
{
    // Inserting makes the expected map hold MonoColor as false, whether or not the defaults carry
    // that key.
    return With(Defaults(), SettingsKey::MonoColor, false);
}

SettingsMap Nothing()
{
    // The literal types matter, because Mismatch compares types too: 0 is an int and 0.0 a double,
    // and swapping them would fail the rows built on this map. A preference that GetSettings newly
    // returns needs an entry here.
    return {
        {SettingsKey::AutoHide, false},      {SettingsKey::AutoLaunch, false},    {SettingsKey::StayOnTop, false},
        {SettingsKey::WindowStyle, 0},       {SettingsKey::PieChartIcon, false},  {SettingsKey::MonoColor, false},
        {SettingsKey::Remind, false},        {SettingsKey::RemindThreshold, 0.0}, {SettingsKey::NoTitleBar, false},
        {SettingsKey::HideAtStartUp, false}, {SettingsKey::UpdateFrequency, 0},
    };
}

// Empty when both maps hold the same keys with equal values of the same types.
QString Mismatch(const SettingsMap& actual, const SettingsMap& expected)
{
    QStringList differences;
    // A difference in keys is noted but does not end the comparison, so one message can report
    // missing keys and wrong values together.
    if (actual.keys() != expected.keys())
        differences << QStringLiteral("keys ") + actual.keys().join(QLatin1Char(','));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A key absent from actual gives an invalid QVariant, which then shows up as a difference
        // of its own.
        const QVariant value = actual.value(it.key());
        // QVariant calls an int 1 and a double 1.0 equal, so the value alone would let a wrong
        // type through; the second test catches it.
        if (value != it.value() || value.metaType() != it.value().metaType())
            differences << it.key() + QStringLiteral(": ") + value.toString() + QStringLiteral(" (")
                    + QString::fromLatin1(value.typeName()) + QStringLiteral(")");
    }
    return differences.join(QStringLiteral("; "));
}

// Gives null when the name is missing and also when the widget is not a T, so the type argument is
// part of the check. Passing QWidget accepts a control of any class.
template <typename T> T* Control(const DialogPreferences& window, const char* name)
{
    return window.findChild<T*>(QLatin1String(name));
}

}

// Checks the preferences window from both sides: settings put in with SetSettings and read back
// with GetSettings, and single controls worked as a user would, with SettingChanged counted. Every
// data row gets a fresh window from init(), which also makes sure that the controls used without a
// null check exist. Expected maps are built from Defaults() or Nothing() by changing single keys
// with With(), and Mismatch() compares them by key, value and type. The tests for translated texts
// replace the window, since init() builds it before their translator is installed.
class TestDialogPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void closingOnlyHides();
    void roundTrip_data();
    void roundTrip();
    void eachPreferenceHasControlsOfItsOwn_data();
    void eachPreferenceHasControlsOfItsOwn();
    void firstRunShowsTheDefaults();
    void emptyMapShowsNothingChosen();
    void setSettingsIsSilent();
    void userActionsAnnounceThemselves_data();
    void userActionsAnnounceThemselves();
    void remindBoxEnablesTheThreshold();
    void pieChartBoxShowsTheMonoBox();
    void hiddenMonoBoxStillReadsBack();
    void labelsKeepTheirDistance_data();
    void labelsKeepTheirDistance();
    void controlsAreNamedForScreenReaders_data();
    void controlsAreNamedForScreenReaders();

private:
    // Owned here and valid between init() and cleanup(). Raw control pointers taken from it in a
    // test die with it, so they must be fetched again after the window is replaced.
    std::unique_ptr<DialogPreferences> window;
};

void TestDialogPreferences::init()
{
    // A new window for each data row, so no checked box or chosen style is carried over from the
    // row before.
    window = std::make_unique<DialogPreferences>();
    // The tests use these controls at once: one missing from the form fails
    // here, for each test, rather than crashing the test executable.
    QVERIFY(Control<QCheckBox>(*window, "checkBoxMonoColor"));
    QVERIFY(Control<QCheckBox>(*window, "checkBoxPieChartIcon"));
    QVERIFY(Control<QCheckBox>(*window, "checkBoxRemind"));
    QVERIFY(Control<QComboBox>(*window, "comboBoxFrequency"));
    QVERIFY(Control<QDoubleSpinBox>(*window, "doubleSpinBoxThreshold"));
    QVERIFY(Control<QLabel>(*window, "label"));
    QVERIFY(Control<QRadioButton>(*window, "radioButtonStyleClassic"));
    QVERIFY(Control<QRadioButton>(*window, "radioButtonStyleDark"));
}

void TestDialogPreferences::cleanup()
{
    // Without this, init() would build the next window before its assignment destroyed the old
    // one, and both would exist for a moment.
    window.reset();
}

void TestDialogPreferences::form()
{
    // Despite its name the class must not derive from QDialog; inherits() looks through the whole
    // chain of base classes.
    QVERIFY(!window->inherits("QDialog"));
    QCOMPARE(window->objectName(), QStringLiteral("DialogPreferences"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Kestrova Preferences"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->layout()->sizeConstraint(), QLayout::SetFixedSize);

    auto* dark = Control<QRadioButton>(*window, "radioButtonStyleDark");
    // The doubled ampersand is Qt's way to show a single one. The next check makes sure that no
    // shortcut key is drawn from it.
    QCOMPARE(dark->text(), QStringLiteral("Dark && Translucent"));
    QVERIFY(QKeySequence::mnemonic(dark->text()).isEmpty());
    // Before the first SetSettings neither style is chosen, so a fresh window shows no style at
    // all.
    QVERIFY(!dark->isChecked());
    QVERIFY(!Control<QRadioButton>(*window, "radioButtonStyleClassic")->isChecked());
    // The trailing blank belongs to the expected text: the sentence goes on in a label after the
    // box.
    QCOMPARE(Control<QCheckBox>(*window, "checkBoxRemind")->text(),
             QStringLiteral("Remind me to free memory when inactive memory "));

    auto* frequency = Control<QComboBox>(*window, "comboBoxFrequency");
    QCOMPARE(frequency->count(), 2);
    QCOMPARE(frequency->itemText(0), QStringLiteral("2 seconds"));
    QCOMPARE(frequency->itemText(1), QStringLiteral("5 seconds"));

    auto* threshold = Control<QDoubleSpinBox>(*window, "doubleSpinBoxThreshold");
    QCOMPARE(threshold->minimum(), 0.0);
    QCOMPARE(threshold->maximum(), 99.99);
    QCOMPARE(threshold->singleStep(), 1.0);
    QCOMPARE(threshold->decimals(), 2);
    // The form's own starting value, in force until SetSettings is called; an empty map then
    // brings it to 0.00.
    QCOMPARE(threshold->value(), 1.0);
    QCOMPARE(threshold->maximumWidth(), 60);
    QVERIFY(threshold->suffix().isEmpty());

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Compared with the size of the exposed window, because the layout applies its fixed size on
    // showing. Both limits equal to it mean that the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->size());
    QCOMPARE(window->maximumSize(), window->size());
}

void TestDialogPreferences::closingOnlyHides()
{
    // The guard turns null if closing deletes the window. That must not happen, as the unique_ptr
    // still owns it and would delete it again.
    QPointer<DialogPreferences> guard(window.get());
    window->show();
    QVERIFY(window->close());
    QVERIFY(guard);
    QVERIFY(!window->isVisible());
}

void TestDialogPreferences::roundTrip_data()
{
    QTest::addColumn<SettingsMap>("given");
    QTest::addColumn<SettingsMap>("expected");

    QTest::newRow("first run's defaults") << Defaults() << DefaultsShown();
    QTest::newRow("empty map") << SettingsMap() << Nothing();

    // Starting from Nothing() keeps every key and its type; the loop turns on the booleans, and
    // the other three values are set by hand after it.
    SettingsMap everything = Nothing();
    for (auto it = everything.begin(); it != everything.end(); ++it) {
        if (it.value().metaType().id() == QMetaType::Bool)
            it.value() = true;
    }
    everything[SettingsKey::WindowStyle] = 1;
    everything[SettingsKey::UpdateFrequency] = 1;
    everything[SettingsKey::RemindThreshold] = 42.5;
    // The same map is given and expected: with every value in range, nothing may be altered on the
    // way through.
    QTest::newRow("everything on") << everything << everything;

    const SettingsMap shown = DefaultsShown();
    QTest::newRow("style 1") << With(Defaults(), SettingsKey::WindowStyle, 1)
                             << With(shown, SettingsKey::WindowStyle, 1);
    // There are two style buttons, 0 for classic and 1 for dark. A value that is neither, such as
    // 2 or -1, selects dark and so reads back as 1.
    QTest::newRow("style 2 comes back as 1")
        << With(Defaults(), SettingsKey::WindowStyle, 2) << With(shown, SettingsKey::WindowStyle, 1);
    QTest::newRow("style -1 comes back as 1")
        << With(Defaults(), SettingsKey::WindowStyle, -1) << With(shown, SettingsKey::WindowStyle, 1);
    // The setting is the index of the entry, not its seconds: 5 is beyond the last index and ends
    // at 1, the entry "5 seconds", just as 7 does in the next row.
    QTest::newRow("frequency 5 comes back as 1")
        << With(Defaults(), SettingsKey::UpdateFrequency, 5) << With(shown, SettingsKey::UpdateFrequency, 1);
    QTest::newRow("frequency 7 comes back as 1")
        << With(Defaults(), SettingsKey::UpdateFrequency, 7) << With(shown, SettingsKey::UpdateFrequency, 1);
    // The spin box holds its value within 0.00 and 99.99, so 150 reads back as 99.99 and, in the
    // next row, -1 as 0.
    QTest::newRow("threshold 150 held at 99.99")
        << With(Defaults(), SettingsKey::RemindThreshold, 150.0) << With(shown, SettingsKey::RemindThreshold, 99.99);
    QTest::newRow("threshold -1 held at 0.00")
        << With(Defaults(), SettingsKey::RemindThreshold, -1.0) << With(shown, SettingsKey::RemindThreshold, 0.0);
    // With two decimals 2.344 becomes 2.34, while 2.346 below becomes 2.35. Together the rows tell
    // rounding from plain cutting off, which would give 2.34 for both.
    QTest::newRow("three decimals round down to two")
        << With(Defaults(), SettingsKey::RemindThreshold, 2.344) << With(shown, SettingsKey::RemindThreshold, 2.34);
    QTest::newRow("three decimals round up to two")
        << With(Defaults(), SettingsKey::RemindThreshold, 2.346) << With(shown, SettingsKey::RemindThreshold, 2.35);
    // Text is accepted as input, but the values come back in their proper types: "true" as a bool
    // and "3.5" as a double.
    QTest::newRow("texts read by conversion")
        << With(With(Defaults(), SettingsKey::AutoHide, QStringLiteral("true")), SettingsKey::RemindThreshold,
                QStringLiteral("3.5"))
        << With(With(shown, SettingsKey::AutoHide, true), SettingsKey::RemindThreshold, 3.5);
}

void TestDialogPreferences::roundTrip()
{
    QFETCH(SettingsMap, given);
    QFETCH(SettingsMap, expected);
    window->SetSettings(given);
    // Mismatch comes before any plain comparison because its message names the key, value and type
    // that differ.
    const QString mismatch = Mismatch(window->GetSettings(), expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // The window shows what it gives back, so a second pass changes nothing.
    window->SetSettings(window->GetSettings());
    // The settings just read were fed back in, so a value that shifts a little on each pass would
    // show here.
    QCOMPARE(window->GetSettings(), expected);
}

void TestDialogPreferences::eachPreferenceHasControlsOfItsOwn_data()
{
    QTest::addColumn<SettingsMap>("given");

    // Built from PreferenceTable rather than by hand, so a preference added to the table gets its
    // own row without a change here. A QVariant made from a type alone holds that type's zero
    // value: false, 0 or 0.0.
    SettingsMap nothingChosen;
    for (const PreferenceRow& preference : PreferenceTable())
        nothingChosen.insert(preference.key, QVariant(QMetaType(preference.type)));
    for (const PreferenceRow& preference : PreferenceTable()) {
        // Picks a value that differs from the zero one and that the control can hold. Anything
        // neither bool nor int is given a double, so a preference of a further type needs a branch
        // here.
        const QVariant chosen = preference.type == QMetaType::Bool ? QVariant(true)
            : preference.type == QMetaType::Int                    ? QVariant(1)
                                                                   : QVariant(42.5);
        // Qt Test copies the row's name, so the temporary behind qPrintable may go at the end of
        // the statement.
        QTest::newRow(qPrintable(preference.key)) << With(nothingChosen, preference.key, chosen);
    }
}

// One preference chosen, the others not: it comes back alone and in its
// type, so no preference lacks controls or shares another's.
void TestDialogPreferences::eachPreferenceHasControlsOfItsOwn()
{
    QFETCH(SettingsMap, given);
    window->SetSettings(given);
    // Given and expected are the same map. If two preferences shared a control, choosing one would
    // bring the other back changed as well.
    const QString mismatch = Mismatch(window->GetSettings(), given);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestDialogPreferences::firstRunShowsTheDefaults()
{
    window->SetSettings(Defaults());
    QStringList checked;
    for (const QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (box->isChecked())
            checked << box->objectName();
    }
    // findChildren returns the boxes in the order of the widget tree; sorting keeps the test
    // independent of where they stand in the form.
    checked.sort();
    // The full list is compared, so a box that is wrongly checked fails as surely as one wrongly
    // left out.
    QCOMPARE(checked, (QStringList{"checkBoxPieChartIcon", "checkBoxStayOnTop"}));
    QVERIFY(Control<QRadioButton>(*window, "radioButtonStyleClassic")->isChecked());
    QVERIFY(!Control<QRadioButton>(*window, "radioButtonStyleDark")->isChecked());
    QCOMPARE(Control<QComboBox>(*window, "comboBoxFrequency")->currentText(), QStringLiteral("2 seconds"));
    QCOMPARE(Control<QDoubleSpinBox>(*window, "doubleSpinBoxThreshold")->text(), QStringLiteral("1.00"));
}

void TestDialogPreferences::emptyMapShowsNothingChosen()
{
    // Moves the window away from the empty state first. The dark style in particular must be
    // switched back to classic by the empty map, which a fresh window would not prove.
    window->SetSettings(With(Defaults(), SettingsKey::WindowStyle, 1));
    window->SetSettings(SettingsMap());
    for (const QCheckBox* box : window->findChildren<QCheckBox*>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    QVERIFY(Control<QRadioButton>(*window, "radioButtonStyleClassic")->isChecked());
    QVERIFY(!Control<QRadioButton>(*window, "radioButtonStyleDark")->isChecked());
    QCOMPARE(Control<QComboBox>(*window, "comboBoxFrequency")->currentIndex(), 0);
    auto* threshold = Control<QDoubleSpinBox>(*window, "doubleSpinBoxThreshold");
    QCOMPARE(threshold->text(), QStringLiteral("0.00"));
    // An absent reminder setting counts as off, and the threshold is disabled along with it.
    QVERIFY(!threshold->isEnabled());
    // The window was never shown, so isVisible() would be false for any child; isHidden() tells
    // whether the box itself was hidden.
    QVERIFY(Control<QCheckBox>(*window, "checkBoxMonoColor")->isHidden());
}

void TestDialogPreferences::setSettingsIsSilent()
{
    QSignalSpy changes(window.get(), &DialogPreferences::SettingChanged);
    SettingsMap everything = Nothing();
    // Everything that is not a bool becomes the int 1, the threshold included, so that one also
    // goes through a conversion to double.
    for (auto it = everything.begin(); it != everything.end(); ++it)
        it.value() = it.value().metaType().id() == QMetaType::Bool ? QVariant(true) : QVariant(1);
    // The sequence moves the controls both ways, from all on through the defaults to nothing and
    // back to all on, and a signal at any step would be counted.
    window->SetSettings(everything);
    window->SetSettings(Defaults());
    window->SetSettings(SettingsMap());
    window->SetSettings(everything);
    QCOMPARE(changes.count(), 0);
}

void TestDialogPreferences::userActionsAnnounceThemselves_data()
{
    QTest::addColumn<QString>("control");
    // The key travels as an int and is cast back to Qt::Key in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("emissions");

    for (const char* box : {"checkBoxAutoHide", "checkBoxAutoLaunch", "checkBoxStayOnTop", "checkBoxPieChartIcon",
                            "checkBoxMonoColor", "checkBoxRemind", "checkBoxNoTitleBar", "checkBoxHideAtStartUp"})
        QTest::newRow(box) << QString::fromLatin1(box) << int(Qt::Key_Space) << 1;
    // The button turned off and the one turned on each toggle.
    QTest::newRow("switching to dark") << "radioButtonStyleDark" << int(Qt::Key_Space) << 2;
    // Classic is already checked by the defaults, and pressing the checked button of a pair
    // toggles neither.
    QTest::newRow("choosing the style already chosen") << "radioButtonStyleClassic" << int(Qt::Key_Space) << 0;
    // One step is 1.0, so the default 1.00 becomes 2.00 in a single change.
    QTest::newRow("threshold one step up") << "doubleSpinBoxThreshold" << int(Qt::Key_Up) << 1;
    QTest::newRow("other frequency") << "comboBoxFrequency" << int(Qt::Key_Down) << 1;
    // The defaults select index 0, so Up has nowhere to go; a signal without a change would be
    // wrong.
    QTest::newRow("frequency already the first") << "comboBoxFrequency" << int(Qt::Key_Up) << 0;
}

void TestDialogPreferences::userActionsAnnounceThemselves()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, emissions);
    // The threshold row needs the reminder on, since a disabled spin box ignores the key. The
    // defaults keep the pie chart on, which leaves the mono box visible for its own row.
    window->SetSettings(With(Defaults(), SettingsKey::Remind, true));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Attached after the settings are applied and the window is exposed, so only the key press is
    // counted.
    QSignalSpy changes(window.get(), &DialogPreferences::SettingChanged);
    // Looked up as a plain QWidget because the rows name check boxes, radio buttons, a spin box
    // and a combo box.
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    QTest::keyClick(widget, static_cast<Qt::Key>(key));
    QCOMPARE(changes.count(), emissions);
}

void TestDialogPreferences::remindBoxEnablesTheThreshold()
{
    window->SetSettings(Defaults());
    auto* threshold = Control<QDoubleSpinBox>(*window, "doubleSpinBoxThreshold");
    QVERIFY(!threshold->isEnabled());
    // Records the state of the threshold at the moment of the signal, not after the click. A
    // receiver reading the window in its slot must already find it enabled.
    QList<bool> enabledWhenAnnounced;
    connect(window.get(), &DialogPreferences::SettingChanged, this,
            [&] { enabledWhenAnnounced << threshold->isEnabled(); });
    Control<QCheckBox>(*window, "checkBoxRemind")->click();
    // The list has to hold one entry and that one true, so this also proves that the click
    // announces itself exactly once.
    QCOMPARE(enabledWhenAnnounced, QList<bool>{true});
    QVERIFY(window->GetSettings().value(SettingsKey::Remind).toBool());

    // The same dependence without a click: SetSettings has to disable the threshold and then
    // enable it by itself.
    window->SetSettings(Defaults());
    QVERIFY(!threshold->isEnabled());
    window->SetSettings(With(Defaults(), SettingsKey::Remind, true));
    QVERIFY(threshold->isEnabled());
}

void TestDialogPreferences::pieChartBoxShowsTheMonoBox()
{
    window->SetSettings(Defaults());
    // Shown first, because isVisible() is true only when the window is visible too.
    window->show();
    auto* mono = Control<QCheckBox>(*window, "checkBoxMonoColor");
    QVERIFY(mono->isVisible());
    QList<bool> visibleWhenAnnounced;
    connect(window.get(), &DialogPreferences::SettingChanged, this, [&] { visibleWhenAnnounced << mono->isVisible(); });
    auto* pieChart = Control<QCheckBox>(*window, "checkBoxPieChartIcon");
    pieChart->click();
    pieChart->click();
    // The defaults start with the pie chart on: the first click turns it off, so the mono box is
    // already gone when the signal comes, and the second brings it back before its signal.
    QCOMPARE(visibleWhenAnnounced, (QList<bool>{false, true}));

    window->SetSettings(With(Defaults(), SettingsKey::PieChartIcon, false));
    QVERIFY(!mono->isVisible());
}

void TestDialogPreferences::hiddenMonoBoxStillReadsBack()
{
    // Hiding the mono box must not lose its value: switching the pie chart off and on again later
    // would otherwise forget the choice.
    window->SetSettings(With(With(Defaults(), SettingsKey::PieChartIcon, false), SettingsKey::MonoColor, true));
    QVERIFY(Control<QCheckBox>(*window, "checkBoxMonoColor")->isHidden());
    QCOMPARE(window->GetSettings().value(SettingsKey::MonoColor), QVariant(true));
}

void TestDialogPreferences::labelsKeepTheirDistance_data()
{
    QTest::addColumn<QString>("translation");
    // An empty path means that no translator is installed and the window keeps its source texts.
    QTest::newRow("English") << QString();
    QTest::newRow("German") << QStringLiteral(KESTROVA_GERMAN_TRANSLATION);
}

// Each label of a row stands the style's distance for a label from the field
// beside it, in every language.
void TestDialogPreferences::labelsKeepTheirDistance()
{
    QFETCH(QString, translation);
    QTranslator german;
    if (!translation.isEmpty()) {
        QVERIFY(german.load(translation));
        QCoreApplication::installTranslator(&german);
    }
    // The window from init() was built before the translator was installed, so a new one is needed
    // to get its texts in the chosen language.
    window = std::make_unique<DialogPreferences>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Comes after the window has its texts; the German label is still expected below, so taking
    // the translator away must not turn it back. In the English row nothing was installed and the
    // call has no effect.
    QCoreApplication::removeTranslator(&german);
    // Proves that the translation took effect; otherwise the German row might measure English
    // labels unnoticed.
    if (!translation.isEmpty())
        QCOMPARE(Control<QLabel>(*window, "label")->text(), QStringLiteral("Aktualisierungsintervall"));

    // No gap at all when either widget is missing from the form.
    const auto gap = [this](const char* left, const char* right) {
        // Geometry is relative to the parent widget, so the result means something only when both
        // widgets have the same parent.
        const QWidget* leftWidget = Control<QWidget>(*window, left);
        const QWidget* rightWidget = Control<QWidget>(*window, right);
        // The smallest int can never equal the spacing, so a missing widget fails the comparison
        // instead of crashing the test.
        if (!leftWidget || !rightWidget)
            return std::numeric_limits<int>::min();
        // QRect::right() is the last column inside the widget, hence the 1 taken off. A label at
        // 10 with width 50 has right() 59; a field at 66 then leaves 66 - 59 - 1 = 6 pixels.
        return rightWidget->geometry().left() - leftWidget->geometry().right() - 1;
    };
    const int spacing = window->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, window.get());
    // A style may answer -1 when it has no single value for this metric; that is caught here,
    // before it is compared with the gaps.
    QVERIFY(spacing >= 4);
    QCOMPARE(gap("label", "comboBoxFrequency"), spacing);
    QCOMPARE(gap("labelRemind", "doubleSpinBoxThreshold"), spacing);
    // The threshold stands between two labels, so its row is measured on both sides.
    QCOMPARE(gap("doubleSpinBoxThreshold", "label_2"), spacing);
}

void TestDialogPreferences::controlsAreNamedForScreenReaders_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The texts of the labels tied to the control, as a list; it is empty for a check box, which
    // carries its own text.
    QTest::addColumn<QStringList>("labelledBy");

    const QString english;
    const QString german = QStringLiteral(KESTROVA_GERMAN_TRANSLATION);
    // On Linux Qt names a combo box by its current item, as AT-SPI wants,
    // and the label beside it by the labelled-by relation.
    QTest::newRow("English, interval") << english << QStringLiteral("comboBoxFrequency") << QStringLiteral("2 seconds")
                                       << QStringLiteral("How often the memory figures are read")
                                       << QStringList{QStringLiteral("Update frequency")};
    // The unit has to be part of the name, because the spin box has no suffix to read out, as
    // form() checks.
    QTest::newRow("English, threshold") << english << QStringLiteral("doubleSpinBoxThreshold")
                                        << QStringLiteral("Reminder threshold in GB")
                                        << QStringLiteral("Inactive memory above which the reminder appears")
                                        << QStringList{QStringLiteral("reaches over")};
    // The visible text breaks off after "inactive memory ", since the threshold and its labels
    // finish the sentence. The accessible name has to be complete by itself.
    QTest::newRow("English, reminder") << english << QStringLiteral("checkBoxRemind")
                                       << QStringLiteral(
                                              "Remind me to free memory when inactive memory reaches over a threshold")
                                       << QString() << QStringList();
    QTest::newRow("German, interval") << german << QStringLiteral("comboBoxFrequency") << QStringLiteral("2 Sekunden")
                                      << QStringLiteral("Wie oft die Speicherzahlen gelesen werden")
                                      << QStringList{QStringLiteral("Aktualisierungsintervall")};
    QTest::newRow("German, threshold") << german << QStringLiteral("doubleSpinBoxThreshold")
                                       << QStringLiteral("Erinnerungsschwelle in GB")
                                       << QStringLiteral("Inaktiver Speicher, ab dem die Erinnerung erscheint")
                                       << QStringList{QStringLiteral("größer ist als")};
    QTest::newRow("German, reminder")
        << german << QStringLiteral("checkBoxRemind")
        << QStringLiteral("Ans Freigeben erinnern, wenn der inaktive Speicher eine Schwelle übersteigt") << QString()
        << QStringList();
}

// What a screen reader says of the fields: what each one sets, with the
// label beside it as its label; and of the whole window, as an AT-SPI
// client walks it, nothing without a name or with blanks in it.
void TestDialogPreferences::controlsAreNamedForScreenReaders()
{
    QFETCH(QString, translation);
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QStringList, labelledBy);
    QTranslator german;
    if (!translation.isEmpty()) {
        QVERIFY(german.load(translation));
        QCoreApplication::installTranslator(&german);
    }
    // Runs on every way out, including a failed check, which returns early. Being declared after
    // the translator, the guard acts before that is destroyed.
    const auto restore = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });
    window = std::make_unique<DialogPreferences>();
    SettingsMap settings;
    // With the pie chart on, the mono box is shown and so takes part in the walk at the end. The
    // other settings are absent and count as off.
    settings[SettingsKey::PieChartIcon] = true;
    window->SetSettings(settings);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    auto* widget = window->findChild<QWidget*>(object);
    QVERIFY(widget);
    // Name, description and label are separate properties to a screen reader, so each is compared
    // by itself; a text in the wrong one fails.
    QCOMPARE(AccessibleName(widget), name);
    QCOMPARE(AccessibleDescription(widget), description);
    QCOMPARE(LabelledBy(widget), labelledBy);
    // Covers the rest of the window in every row, so each language is walked once for each of its
    // three fields.
    QCOMPARE(BadlyNamed(window.get()), QStringList());
}

// Widgets and translators need a running application object, which this macro creates before the
// tests start.
QTEST_MAIN(TestDialogPreferences)
#include "tst_dialogpreferences.moc"
