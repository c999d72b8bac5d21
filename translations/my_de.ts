<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DetailsWindow</name>
    <message>
        <location filename="../src/details/DetailsWindow.ui" line="+15"/>
        <source>Memory Details</source>
        <translation>Speicherdetails</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Available</source>
        <translation>Verfügbar</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Pressure</source>
        <translation>Druck</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../src/details/DetailsWindow.cpp" line="+149"/>
        <location line="+66"/>
        <source>Not available on this system</source>
        <translation>Auf diesem System nicht verfügbar</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+139"/>
        <source>10 s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <location line="-129"/>
        <location line="+139"/>
        <source>60 s</source>
        <translation>60 s</translation>
    </message>
    <message>
        <location line="-129"/>
        <location line="+139"/>
        <source>300 s</source>
        <translation>300 s</translation>
    </message>
    <message>
        <location line="-129"/>
        <location line="+139"/>
        <source>Some programs waited:</source>
        <translation>Einige Programme warteten:</translation>
    </message>
    <message>
        <location line="-102"/>
        <location line="+139"/>
        <source>All programs waited:</source>
        <translation>Alle Programme warteten:</translation>
    </message>
    <message>
        <location line="-89"/>
        <source>Your session (%1):</source>
        <translation>Ihre Sitzung (%1):</translation>
    </message>
    <message>
        <location line="+132"/>
        <source>Swap</source>
        <translation>Auslagerung</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>From the bottom: wired (red), active (yellow), inactive (blue) and free (green) memory. The line is the memory pressure (some, over 10 s) on the scale at the right, while this window is open.</source>
        <translation>Von unten: fest belegter (rot), aktiver (gelb), inaktiver (blau) und freier (grün) Speicher. Die Linie ist der Speicherdruck (einige, über 10 s) auf der Skala rechts, solange dieses Fenster offen ist.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Processes</source>
        <translation>Prozesse</translation>
    </message>
    <message>
        <location filename="../src/details/DetailsWindow.cpp" line="-58"/>
        <source>%1 of %2 is available to programs without swapping.</source>
        <translation>%1 von %2 stehen Programmen ohne Auslagern zur Verfügung.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 of %2 is available to programs without swapping: of the %3 shown as used, %4 is page cache that the kernel gives back on demand.</source>
        <translation>%1 von %2 stehen Programmen ohne Auslagern zur Verfügung: von den %3, die als belegt gezeigt werden, sind %4 Seitencache, den der Kernel bei Bedarf zurückgibt.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>No pressure: programs get the memory they ask for without waiting.</source>
        <translation>Kein Druck: Programme bekommen den Speicher, den sie anfordern, ohne zu warten.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Some pressure: programs wait for memory now and then.</source>
        <translation>Etwas Druck: Programme warten dann und wann auf Speicher.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Heavy pressure: the machine is slowed down by lack of memory.</source>
        <translation>Starker Druck: Speichermangel bremst den Rechner.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>No swap</source>
        <translation>Kein Auslagerungsspeicher</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Total %1, used %2, free %3.</source>
        <translation>Gesamt %1, belegt %2, frei %3.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Swapped in: %1 per second; out: %2 per second.</source>
        <translation>Eingelagert: %1 pro Sekunde; ausgelagert: %2 pro Sekunde.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Swapped in and out per second: measuring...</source>
        <translation>Ein- und Auslagerung pro Sekunde: wird gemessen...</translation>
    </message>
</context>
<context>
    <name>DialogAbout</name>
    <message>
        <location filename="../src/dialogs/DialogAbout.ui" line="+21"/>
        <location filename="../src/dialogs/DialogAbout.cpp" line="+32"/>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Kestrova icon</source>
        <translation>Kestrova-Symbol</translation>
    </message>
    <message>
        <location line="+34"/>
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
        <location line="+19"/>
        <source>Kestrova is free software under the &lt;a href=&quot;https://www.gnu.org/licenses/gpl-3.0.html&quot;&gt;GNU General Public License&lt;/a&gt;, version 3 or later.</source>
        <translation>Kestrova ist freie Software unter der &lt;a href=&quot;https://www.gnu.org/licenses/gpl-3.0.html&quot;&gt;GNU General Public License&lt;/a&gt;, Version 3 oder später.</translation>
    </message>
    <message>
        <location line="+53"/>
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
    <name>DialogPreferences</name>
    <message>
        <location filename="../src/dialogs/DialogPreferences.ui" line="+15"/>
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
        <location line="+10"/>
        <source>How often the memory figures are read</source>
        <translation>Wie oft die Speicherzahlen gelesen werden</translation>
    </message>
    <message>
        <location line="+4"/>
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
        <source>Remind me to free memory when inactive memory reaches over a threshold</source>
        <translation>Ans Freigeben erinnern, wenn der inaktive Speicher eine Schwelle übersteigt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Remind me to free memory when inactive memory </source>
        <translation>Ans Freigeben erinnern, wenn der inaktive Speicher </translation>
    </message>
    <message>
        <location line="+9"/>
        <source>reaches over</source>
        <translation>größer ist als</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Reminder threshold in GB</source>
        <translation>Erinnerungsschwelle in GB</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Inactive memory above which the reminder appears</source>
        <translation>Inaktiver Speicher, ab dem die Erinnerung erscheint</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>GB</source>
        <translation>GB</translation>
    </message>
</context>
<context>
    <name>DialogReminder</name>
    <message>
        <location filename="../src/dialogs/DialogReminder.ui" line="+15"/>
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
    <name>DialogWarning</name>
    <message>
        <location filename="../src/freeing/DialogWarning.ui" line="+21"/>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Lucida Grande&apos;; font-size:13pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Note&lt;/span&gt;: During memory freeing process, your system may appear to be non-responsive for a short period of time. This is normal behavior during memory re-organization process. It is recommended you do not start any other applications during that time. &lt;/p&gt;
&lt;p style=&quot; margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;The process may take up to one minute. In some occasion, you may need to run &amp;quot;Free Memory&amp;quot; a few times to shrink inactive memory to minimal size.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;!DOCTYPE HTML PUBLIC &quot;-//W3C//DTD HTML 4.0//EN&quot; &quot;http://www.w3.org/TR/REC-html40/strict.dtd&quot;&gt;
&lt;html&gt;&lt;head&gt;&lt;meta name=&quot;qrichtext&quot; content=&quot;1&quot; /&gt;&lt;style type=&quot;text/css&quot;&gt;
p, li { white-space: pre-wrap; }
&lt;/style&gt;&lt;/head&gt;&lt;body style=&quot; font-family:&apos;Lucida Grande&apos;; font-size:13pt; font-weight:400; font-style:normal;&quot;&gt;
&lt;p style=&quot; margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;&lt;span style=&quot; font-weight:600;&quot;&gt;Hinweis&lt;/span&gt;: Während der Speicherfreigabe kann Ihr System für kurze Zeit nicht reagieren. Das ist bei der Neuordnung des Speichers normal. Starten Sie währenddessen am besten keine anderen Programme. &lt;/p&gt;
&lt;p style=&quot; margin-top:12px; margin-bottom:12px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;&quot;&gt;Der Vorgang kann bis zu einer Minute dauern. Manchmal muss „Speicher freigeben“ mehrmals ausgeführt werden, bis der inaktive Speicher so klein wie möglich ist.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Do not show this message again.</source>
        <translation>Diese Meldung nicht mehr anzeigen.</translation>
    </message>
</context>
<context>
    <name>HistoryChart</name>
    <message>
        <location filename="../src/details/HistoryChart.cpp" line="+35"/>
        <source>%1 s ago</source>
        <translation>vor %1 s</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 min %2 s ago</source>
        <translation>vor %1 min %2 s</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Memory history of the last ten minutes</source>
        <translation>Speicherverlauf der letzten zehn Minuten</translation>
    </message>
    <message>
        <location line="+36"/>
        <location line="+127"/>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>now</source>
        <translation>jetzt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Free: %1</source>
        <translation>Frei: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inactive: %1</source>
        <translation>Inaktiv: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Active: %1</source>
        <translation>Aktiv: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wired: %1</source>
        <translation>Fest belegt: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pressure (some, 10 s): %1 %</source>
        <translation>Druck (einige, 10 s): %1 %</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <location filename="../src/mainwindow/MainDialog.ui" line="+15"/>
        <source>Kestrova</source>
        <translation>Kestrova</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Free:</source>
        <translation>Frei:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Wired:</source>
        <translation>Fest belegt:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Active:</source>
        <translation>Aktiv:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Inactive:</source>
        <translation>Inaktiv:</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Used:</source>
        <translation>Belegt:</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>Just freed:</source>
        <translation>Soeben freigegeben:</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Freeing memory, please wait</source>
        <translation>Speicher wird freigegeben, bitte warten</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Asks the system to give inactive memory back</source>
        <translation>Bittet das System, inaktiven Speicher zurückzugeben</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Free Memory</source>
        <translation>Speicher freigeben</translation>
    </message>
    <message>
        <location filename="../src/stats/FormatSizeString.cpp" line="+26"/>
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
    <message>
        <location filename="../src/mainwindow/MainDialog.cpp" line="+287"/>
        <source>Total: %1</source>
        <translation>Gesamt: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Memory chart: free %1, inactive %2, active %3, wired %4</source>
        <translation>Speicherdiagramm: frei %1, inaktiv %2, aktiv %3, fest belegt %4</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Memory that holds nothing at all (MemFree).</source>
        <translation>Speicher, der gar nichts enthält (MemFree).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The kernel&apos;s own memory and what cannot be paged out: the rest of the total.</source>
        <translation>Der eigene Speicher des Kernels und was nicht ausgelagert werden kann: der Rest des Gesamtspeichers.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Programs&apos; memory and recently used file cache, and what of the inactive lists cannot be given back.</source>
        <translation>Speicher der Programme und kürzlich benutzter Dateicache, dazu was von den inaktiven Listen nicht zurückgegeben werden kann.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Memory not used lately that freeing can give back: file cache, and programs&apos; memory as far as swap has room.</source>
        <translation>Länger nicht benutzter Speicher, den das Freigeben zurückgeben kann: Dateicache und Speicher der Programme, soweit die Auslagerung Platz hat.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wired, active and inactive together, page cache included: all but the free memory.</source>
        <translation>Fest belegt, aktiv und inaktiv zusammen, Seitencache eingeschlossen: alles außer dem freien Speicher.</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>N/A</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Failed to free memory.</source>
        <translation>Der Speicher konnte nicht freigegeben werden.</translation>
    </message>
</context>
<context>
    <name>MyApp</name>
    <message>
        <location filename="../src/tray/TrayMenu.cpp" line="+20"/>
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
        <location line="+13"/>
        <source>Free: </source>
        <translation>Frei: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Active: </source>
        <translation>Aktiv: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Inactive: </source>
        <translation>Inaktiv: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wired: </source>
        <translation>Fest belegt: </translation>
    </message>
    <message>
        <location filename="../src/app/MyApp.cpp" line="+312"/>
        <source>The login items did not answer in time.</source>
        <translation>Die Anmeldeobjekte haben nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The script interpreter could not run.</source>
        <translation>Der Skript-Interpreter konnte nicht laufen.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Kestrova could not be added to your login items.</source>
        <translation>Kestrova konnte nicht zu Ihren Anmeldeobjekten hinzugefügt werden.</translation>
    </message>
    <message>
        <location filename="../src/app/Reminder.cpp" line="+18"/>
        <source>Your inactive memory has reached %1. Do you want to free memory now?</source>
        <translation>Der inaktive Speicher hat %1 erreicht. Möchten Sie jetzt Speicher freigeben?</translation>
    </message>
</context>
<context>
    <name>NothingFreedReason</name>
    <message>
        <location filename="../src/freeing/NothingFreedReason.cpp" line="+11"/>
        <source>Nothing: none was given back</source>
        <translation>Nichts: nichts wurde zurückgegeben</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nothing: another run is under way</source>
        <translation>Nichts: ein anderer Lauf ist im Gange</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nothing: no amount was asked for</source>
        <translation>Nichts: keine Menge verlangt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nothing: little to give back</source>
        <translation>Nichts: wenig zurückzugeben</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nothing: enough is already free</source>
        <translation>Nichts: genug ist schon frei</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Nothing: out of reach above the safety floor</source>
        <translation>Nichts: oberhalb der Sicherheitsgrenze außer Reichweite</translation>
    </message>
</context>
<context>
    <name>ProcessTableModel</name>
    <message>
        <location filename="../src/details/ProcessTableModel.cpp" line="+191"/>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PID</source>
        <translation>PID</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Resident</source>
        <translation>Im RAM</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PSS</source>
        <translation>PSS</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Swap</source>
        <translation>Ausgelagert</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The program&apos;s name</source>
        <translation>Der Name des Programms</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The process&apos;s number</source>
        <translation>Die Nummer des Prozesses</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Memory of the process held in RAM, memory it shares with others included</source>
        <translation>Speicher des Prozesses im RAM, einschließlich des mit anderen geteilten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Its own memory in RAM plus its share of memory shared with others; only for your own processes</source>
        <translation>Sein eigener Speicher im RAM und sein Anteil am mit anderen geteilten Speicher; nur für Ihre eigenen Prozesse</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Memory of the process moved out to swap</source>
        <translation>Speicher des Prozesses, der in den Auslagerungsspeicher verschoben wurde</translation>
    </message>
</context>
<context>
    <name>ToolFailure</name>
    <message>
        <location filename="../src/freeing/ToolFailure.cpp" line="+39"/>
        <source>The freeing tool is missing.</source>
        <translation>Das Freigabewerkzeug fehlt.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The freeing tool could not be started.</source>
        <translation>Das Freigabewerkzeug ließ sich nicht starten.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The freeing tool ended with status %1.</source>
        <translation>Das Freigabewerkzeug endete mit Status %1.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The freeing tool was killed by signal %1.</source>
        <translation>Das Freigabewerkzeug wurde durch Signal %1 beendet.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The freeing tool&apos;s answer could not be read.</source>
        <translation>Die Antwort des Freigabewerkzeugs ließ sich nicht lesen.</translation>
    </message>
</context>
<context>
    <name>WindowContextMenu</name>
    <message>
        <location filename="../src/mainwindow/WindowContextMenu.cpp" line="+11"/>
        <source>Memory Details...</source>
        <translation>Speicherdetails...</translation>
    </message>
</context>
</TS>
