<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainDialog</name>
    <message>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <source>Free:</source>
        <translation>Frei:</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>–</translation>
    </message>
    <message>
        <source>Wired:</source>
        <translation>Fest belegt:</translation>
    </message>
    <message>
        <source>Active:</source>
        <translation>Aktiv:</translation>
    </message>
    <message>
        <source>Inactive:</source>
        <translation>Inaktiv:</translation>
    </message>
    <message>
        <source>Used:</source>
        <translation>Belegt:</translation>
    </message>
    <message>
        <source>Just freed:</source>
        <translation>Soeben freigegeben:</translation>
    </message>
    <message>
        <source>Free Memory</source>
        <translation>Speicher freigeben</translation>
    </message>
    <message>
        <source>%1 TB</source>
        <translation>%1 TB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
</context>
<context>
    <name>MyApp</name>
    <message>
        <source>Free:</source>
        <translation>Frei:</translation>
    </message>
    <message>
        <source>Free: </source>
        <translation>Frei: </translation>
    </message>
    <message>
        <source>Active: </source>
        <translation>Aktiv: </translation>
    </message>
    <message>
        <source>Inactive: </source>
        <translation>Inaktiv: </translation>
    </message>
    <message>
        <source>Wired: </source>
        <translation>Fest belegt: </translation>
    </message>
</context>
</TS>
