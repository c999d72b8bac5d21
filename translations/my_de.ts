<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
</context>
</TS>
