#pragma once

#include <thread>

// Reads the system's fonts on a thread of its own while the windows are
// being built. Reading them (the font configuration's files, then every
// font's entry) takes longer than the rest of start-up before the first
// window is shown, and the first text measured would wait for all of it.
// Qt's font database is safe to fill from any thread; whoever needs a font
// first waits for the reading to end, as before. Joins on destruction, which
// has to come before the application's end.
class FontDatabaseWarmUp
{
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();

    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread reader;
};
