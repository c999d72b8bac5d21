<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DialogPreferences</name>
    <message>
        <location filename="../src/dialogs/DialogPreferences.ui" line="+14"/>
        <source>Kestrova Preferences</source>
        <translation>Kestrova-Einstellungen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Main Window Style</source>
        <translation>Stil des Hauptfensters</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Classic</source>
        <translation>Klassisch</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Dark &amp;&amp; Translucent</source>
        <translation>Dunkel &amp;&amp; durchscheinend</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Do not show window title bar</source>
        <translation>Titelleiste des Fensters nicht anzeigen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Update frequency</source>
        <translation>Aktualisierungsintervall</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>2 seconds</source>
        <translation>2 Sekunden</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>5 seconds</source>
        <translation>5 Sekunden</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Keep main window on top of other windows</source>
        <translation>Hauptfenster über anderen Fenstern halten</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Show pie chart on menubar</source>
        <translation>Tortendiagramm in der Menüleiste anzeigen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Monocolor pie chart</source>
        <translation>Einfarbiges Tortendiagramm</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Automatically launch Kestrova when I log in</source>
        <translation>Kestrova bei der Anmeldung automatisch starten</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Hide main window when Kestrova starts up</source>
        <translation>Hauptfenster beim Start von Kestrova ausblenden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Automatically hide main window after freeing is completed</source>
        <translation>Hauptfenster nach dem Freigeben automatisch ausblenden</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Remind me to free memory when inactive memory </source>
        <translation>Ans Freigeben erinnern, wenn der inaktive Speicher </translation>
    </message>
    <message>
        <location line="+9"/>
        <source>reaches over</source>
        <translation>größer ist als</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>GB</source>
        <translation>GB</translation>
    </message>
</context>
<context>
    <name>DialogReminder</name>
    <message>
        <location filename="../src/dialogs/DialogReminder.ui" line="+14"/>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Do Not Remind Me</source>
        <translation>Nicht mehr erinnern</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <location filename="../src/mainwindow/MainDialog.ui" line="+14"/>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Free:</source>
        <translation>Frei:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Wired:</source>
        <translation>Fest belegt:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Active:</source>
        <translation>Aktiv:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Inactive:</source>
        <translation>Inaktiv:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Used:</source>
        <translation>Belegt:</translation>
    </message>
    <message>
        <location line="+78"/>
        <source>Just freed:</source>
        <translation>Soeben freigegeben:</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>Free Memory</source>
        <translation>Speicher freigeben</translation>
    </message>
    <message>
        <location filename="../src/stats/FormatSizeString.cpp" line="+25"/>
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
</context>
<context>
    <name>MyApp</name>
    <message>
        <location filename="../src/app/MyApp.cpp" line="+37"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>Free:</source>
        <translation>Frei:</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Free: </source>
        <translation>Frei: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Active: </source>
        <translation>Aktiv: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inactive: </source>
        <translation>Inaktiv: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wired: </source>
        <translation>Fest belegt: </translation>
    </message>
    <message>
        <location filename="../src/app/Reminder.cpp" line="+17"/>
        <source>Your inactive memory has reached %1. Do you want to free memory now?</source>
        <translation>Der inaktive Speicher hat %1 erreicht. Möchten Sie jetzt Speicher freigeben?</translation>
    </message>
</context>
</TS>
