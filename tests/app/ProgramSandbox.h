// SPDX-License-Identifier: GPL-3.0-or-later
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
// runtime and temporary folders all private, and a copy of the program at a
// path of its own, which makes it a program of its own: so a test meets no
// running copy, lock or setting but its own, whatever else runs on the
// machine. Every copy it started dies with it.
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
    // Nothing of the test's own environment but PATH, DISPLAY and the X
    // server's cookie (see AuthorityFile).
    QProcessEnvironment Environment() const;
    // The sandbox's copy of the file that XAUTHORITY names (xvfb-run starts
    // its server with one), readable by its owner alone, or empty when the
    // test has none. A copy: the original may lie in a /tmp that a private
    // world covers.
    QString AuthorityFile() const;
    QString ResourcesFolder() const;

    // Starts this executable instead of the sandbox's copy of the program.
    void SetProgram(const QString& executable) { program = executable; }

    // A launcher that runs a program where /tmp and /run/user are the
    // sandbox's WorldTmp() and WorldRunUser(), open to every user like the
    // real ones; the real X server stays reachable. Needs root, and a
    // machine that can make the world: empty when it can, else why not.
    QStringList InPrivateWorld() const;
    static QString PrivateWorldUnavailable();
    QString WorldTmp() const;
    QString WorldRunUser() const;

    void StorePreferences(const QVariantMap& preferences) const;
    // Every start that built a main window counted itself here.
    int StoredStartCount() const;

    // Starts the program as the sandbox's user, or with launcher (a command
    // line that runs a program as someone else) in front of it.
    QProcess* Start(const QStringList& arguments = {});
    QProcess* Start(const QStringList& arguments, const QProcessEnvironment& environment,
                    const QStringList& launcher = {});

private:
    // Outside /tmp, so a private world does not hide the program itself.
    QTemporaryDir root{QStringLiteral("/var/tmp/kestrova-test-XXXXXX")};
    QString program;
    std::vector<std::unique_ptr<QProcess>> copies;
};

// How a started copy ended, waiting for it if need be: "exit N", "killed by
// signal N", "failed to start" or "still running"; anything the copy wrote is
// appended, since the program writes nothing at all.
QString EndOf(QProcess* copy);
