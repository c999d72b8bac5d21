<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DialogAbout</name>
    <message>
        <location filename="../src/dialogs/DialogAbout.ui" line="+20"/>
        <location filename="../src/dialogs/DialogAbout.cpp" line="+21"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location line="+63"/>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Version </source>
        <translation>Version </translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Kestrova is made by Brindlecove: &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;</source>
        <translation>Kestrova kommt von Brindlecove: &lt;a href=&quot;%1&quot;&gt;%2&lt;/a&gt;</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Leave Feedback</source>
        <translation>Feedback geben</translation>
    </message>
    <message>
        <location filename="../src/dialogs/DialogAbout.cpp" line="+2"/>
        <source>version %1</source>
        <translation>Version %1</translation>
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
        <location filename="../src/app/MyApp.cpp" line="+43"/>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>Free:</source>
        <translation>Frei:</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Free Memory Now!</source>
        <translation>Speicher jetzt freigeben!</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kestrova Preferences...</source>
        <translation>Kestrova-Einstellungen...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>About Kestrova</source>
        <translation>Über Kestrova</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location line="+16"/>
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
</context>
</TS>
