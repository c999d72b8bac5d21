#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>
#include <vector>

// Long enough for a start on a machine busy with other tests; a program that
// works needs a fraction of it.
constexpr int StartLimitMilliseconds = 20000;

// A user of the real program with folders of its own: home, configuration,
// runtime and temporary folders all private, so a test meets no running copy,
// lock or setting but its own. Every copy it started dies with it.
class ProgramSandbox
{
public:
    ProgramSandbox();
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    QString Path(const QString& relative = QString()) const;
    QString ConfigHome() const;
    QString RuntimeDir() const;
    QString SettingsPath() const;
    // Nothing of the test's own environment but PATH and DISPLAY.
    QProcessEnvironment Environment() const;

    // Starts this executable instead of the built program.
    void SetProgram(const QString& executable) { program = executable; }

    void StorePreferences(const QVariantMap& preferences) const;
    // Every start that built a main window counted itself here.
    int StoredStartCount() const;

    // Starts the program as the sandbox's user, or with launcher (a command
    // line that runs a program as someone else) in front of it.
    QProcess* Start(const QStringList& arguments = {});
    QProcess* Start(const QStringList& arguments, const QProcessEnvironment& environment,
                    const QStringList& launcher = {});

private:
    QTemporaryDir root;
    QString program = QStringLiteral(KESTROVA_BUNDLE_EXECUTABLE);
    std::vector<std::unique_ptr<QProcess>> copies;
};

// How a started copy ended, waiting for it if need be: "exit N", "killed by
// signal N", "failed to start" or "still running"; anything the copy wrote is
// appended, since the program writes nothing at all.
QString EndOf(QProcess* copy);
