<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>APIError</name>
    <message>
        <source>Vercel returned an error (%1): %2</source>
        <extracomment>%1 is the HTTP status code, %2 the message Vercel sent (in English).</extracomment>
        <translation>Vercel hat einen Fehler gemeldet (%1): %2</translation>
    </message>
    <message>
        <source>Vercel returned an error (%1)</source>
        <extracomment>%1 is the HTTP status code.</extracomment>
        <translation>Vercel hat einen Fehler gemeldet (%1)</translation>
    </message>
    <message>
        <source>Failed to decode response: %1</source>
        <extracomment>%1 says, in English, which field of the answer was wrong.</extracomment>
        <translation>Die Antwort konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <extracomment>%1 is the network layer&apos;s description of the failure.</extracomment>
        <translation>Netzwerkfehler: %1</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>Ungültige URL</translation>
    </message>
    <message>
        <source>No access token configured</source>
        <translation>Kein Zugriffstoken eingerichtet</translation>
    </message>
    <message>
        <source>Your access token is invalid, expired, or was revoked.</source>
        <translation>Ihr Zugriffstoken ist ungültig, abgelaufen oder wurde widerrufen.</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>Ungültige Antwort vom Server</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Byte</numerusform>
        </translation>
    </message>
    <message>
        <source>Vercel&apos;s answer was larger than %1 and was not read.</source>
        <extracomment>%1 is a size, such as &quot;4 MB&quot;.</extracomment>
        <translation>Die Antwort von Vercel war größer als %1 und wurde nicht gelesen.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>cannot create %1</source>
        <extracomment>Why the autostart entry could not be written; %1 is a folder.</extracomment>
        <translation>%1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Run against a built-in demo service instead of Vercel.</source>
        <translation>Mit einem eingebauten Demo-Dienst statt mit Vercel starten.</translation>
    </message>
    <message>
        <source>Print the running Quorvane&apos;s state as one JSON line (text, tooltip, class) for a status bar module, and exit.</source>
        <translation>Den Zustand des laufenden Quorvane als eine JSON-Zeile (text, tooltip, class) für ein Statusleisten-Modul ausgeben und beenden.</translation>
    </message>
    <message>
        <source>With --status: print a new line whenever the state changes.</source>
        <translation>Mit --status: bei jeder Zustandsänderung eine neue Zeile ausgeben.</translation>
    </message>
    <message>
        <source>With --status: print the line&apos;s text only, not JSON (polybar, i3blocks).</source>
        <translation>Mit --status: nur den Text der Zeile ausgeben, kein JSON (polybar, i3blocks).</translation>
    </message>
    <message>
        <source>Start Quorvane at login (on) or not (off), and exit.</source>
        <translation>Quorvane bei der Anmeldung starten (on) oder nicht (off) und beenden.</translation>
    </message>
    <message>
        <source>Watches the deployments of a Vercel account from the system tray.
A second start opens the running one&apos;s popup.</source>
        <translation>Beobachtet die Deployments eines Vercel-Kontos aus dem Systembereich der Kontrollleiste.
Ein zweiter Start öffnet das Popup des laufenden Quorvane.</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be written: %1</source>
        <extracomment>%1 is the reason, as the file system gave it.</extracomment>
        <translation>Quorvane: Der Autostart-Eintrag konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Quorvane starts at login: %1</source>
        <extracomment>%1 is the path of the autostart entry.</extracomment>
        <translation>Quorvane startet bei der Anmeldung: %1</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be removed: %1</source>
        <translation>Quorvane: Der Autostart-Eintrag konnte nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>Quorvane does not start at login.</source>
        <translation>Quorvane startet nicht bei der Anmeldung.</translation>
    </message>
    <message>
        <source>Quorvane: --autostart takes on or off, not &quot;%1&quot;.</source>
        <extracomment>&quot;on&quot; and &quot;off&quot; are typed as they are; %1 is what the user gave instead.</extracomment>
        <translation>Quorvane: --autostart erwartet on oder off, nicht „%1“.</translation>
    </message>
    <message>
        <source>Quorvane: --follow and --text go with --status.</source>
        <translation>Quorvane: --follow und --text gehören zu --status.</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 says what is wrong with the address.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session; its popup was opened.</source>
        <translation>Quorvane läuft in dieser Sitzung bereits; sein Popup wurde geöffnet.</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session but did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane läuft in dieser Sitzung bereits, hat aber nicht geantwortet: %1</translation>
    </message>
    <message>
        <source>Quorvane: no session bus; a second start will not find this one.</source>
        <translation>Quorvane: Kein Sitzungsbus; ein zweiter Start wird diese Instanz nicht finden.</translation>
    </message>
    <message>
        <source>Quorvane: the demo service could not listen on 127.0.0.1.</source>
        <translation>Quorvane: Der Demo-Dienst konnte nicht auf 127.0.0.1 lauschen.</translation>
    </message>
</context>
<context>
    <name>DeploymentState</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Wird erstellt</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Wird initialisiert</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>In Warteschlange</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Blockiert</translation>
    </message>
</context>
<context>
    <name>DeploymentStore</name>
    <message>
        <source>Your access token expired or was revoked. Create a new token to sign back in.</source>
        <translation>Ihr Zugriffstoken ist abgelaufen oder wurde widerrufen. Erstellen Sie ein neues Token, um sich wieder anzumelden.</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Building&quot;.</extracomment>
        <translation>Wird erstellt</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Error&quot;.</extracomment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Initializing&quot;.</extracomment>
        <translation>Wird initialisiert</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Queued&quot;.</extracomment>
        <translation>In Warteschlange</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Ready&quot;.</extracomment>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Canceled&quot;.</extracomment>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Blocked&quot;.</extracomment>
        <translation>Blockiert</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>gerade eben</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <extracomment>How long ago the newest deployment was created, abbreviated for a tooltip.</extracomment>
        <translation>
            <numerusform>vor %n Min.</numerusform>
            <numerusform>vor %n Min.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>vor %n Std.</numerusform>
            <numerusform>vor %n Std.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>vor %n Tag</numerusform>
            <numerusform>vor %n Tagen</numerusform>
        </translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Abgemeldet</translation>
    </message>
    <message>
        <source>Quorvane: not signed in</source>
        <translation>Quorvane: nicht angemeldet</translation>
    </message>
    <message>
        <source>Loading deployments</source>
        <translation>Deployments werden geladen</translation>
    </message>
    <message>
        <source>Quorvane: loading deployments</source>
        <translation>Quorvane: Deployments werden geladen</translation>
    </message>
    <message>
        <source>Couldn&apos;t load deployments</source>
        <translation>Deployments konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 is the error message.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>No deployments</source>
        <translation>Keine Deployments</translation>
    </message>
    <message>
        <source>Quorvane: no deployments yet</source>
        <translation>Quorvane: noch keine Deployments</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the deployment&apos;s name, %2 its state.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: %2, %3</source>
        <extracomment>%1 is the deployment&apos;s name, %2 its state, %3 its age (&quot;5 min ago&quot;).</extracomment>
        <translation>%1: %2, %3</translation>
    </message>
    <message>
        <source>Waiting for the keyring</source>
        <translation>Warten auf den Schlüsselbund</translation>
    </message>
    <message>
        <source>Quorvane: waiting for the keyring...</source>
        <translation>Quorvane: Warten auf den Schlüsselbund …</translation>
    </message>
</context>
<context>
    <name>VercelAPI</name>
    <message>
        <source>%1 is not usable: %2</source>
        <extracomment>%1 is the environment variable&apos;s name, %2 the reason.</extracomment>
        <translation>%1 ist nicht verwendbar: %2</translation>
    </message>
    <message>
        <source>it is not an absolute address</source>
        <translation>es ist keine absolute Adresse</translation>
    </message>
    <message>
        <source>it must not carry credentials, a query or a fragment</source>
        <translation>sie darf keine Zugangsdaten, Abfrage oder Fragment enthalten</translation>
    </message>
    <message>
        <source>plain http is only accepted for this machine (127.0.0.1, ::1 or localhost), since the access token would travel in the clear; use https for %1</source>
        <extracomment>%1 is the host name that was given.</extracomment>
        <translation>unverschlüsseltes http ist nur für diesen Rechner erlaubt (127.0.0.1, ::1 oder localhost), da das Zugriffstoken sonst im Klartext übertragen würde; verwenden Sie https für %1</translation>
    </message>
    <message>
        <source>only https (or http to this machine) is supported</source>
        <translation>nur https (oder http zu diesem Rechner) wird unterstützt</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>Die Anfrage hat zu lange gedauert.</translation>
    </message>
    <message>
        <source>The connection closed before Vercel answered. The request was not sent again; it may have taken effect.</source>
        <translation>Die Verbindung wurde geschlossen, bevor Vercel geantwortet hat. Die Anfrage wurde nicht erneut gesendet; sie ist möglicherweise dennoch ausgeführt worden.</translation>
    </message>
</context>
<context>
    <name>quorvane::AppDelegate</name>
    <message>
        <source>Quorvane: the interface could not be loaded:</source>
        <translation>Quorvane: Die Oberfläche konnte nicht geladen werden:</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window hides it; starting Quorvane again (or a status bar module, see quorvane --help) brings it back.</source>
        <translation>Quorvane: Auf dieser Arbeitsfläche wurde kein Systembereich gefunden, daher öffnet sich Quorvane stattdessen als Fenster. Schließen blendet das Fenster aus; ein erneuter Start von Quorvane (oder ein Statusleisten-Modul, siehe quorvane --help) holt es zurück.</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window quits Quorvane.</source>
        <translation>Quorvane: Auf dieser Arbeitsfläche wurde kein Systembereich gefunden, daher öffnet sich Quorvane stattdessen als Fenster. Schließen des Fensters beendet Quorvane.</translation>
    </message>
</context>
<context>
    <name>quorvane::NotificationManager</name>
    <message>
        <source>Show Build Log</source>
        <extracomment>Notification button that opens the deployment in the popup.</extracomment>
        <translation>Build-Log anzeigen</translation>
    </message>
    <message>
        <source>Show Deployment</source>
        <translation>Deployment anzeigen</translation>
    </message>
    <message>
        <source>Deployment Ready</source>
        <translation>Deployment bereit</translation>
    </message>
    <message>
        <source>Deployment Failed</source>
        <translation>Deployment fehlgeschlagen</translation>
    </message>
    <message>
        <source>Open in Browser</source>
        <translation>Im Browser öffnen</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Besuchen</translation>
    </message>
</context>
<context>
    <name>quorvane::StatusClient</name>
    <message>
        <source>Quorvane: the running instance has ended.</source>
        <translation>Quorvane: Die laufende Instanz wurde beendet.</translation>
    </message>
    <message>
        <source>Quorvane: there is no session bus, so no running Quorvane can be asked.</source>
        <translation>Quorvane: Es gibt keinen Sitzungsbus, daher kann kein laufendes Quorvane gefragt werden.</translation>
    </message>
    <message>
        <source>Quorvane is not running in this session.</source>
        <translation>Quorvane läuft in dieser Sitzung nicht.</translation>
    </message>
    <message>
        <source>Quorvane did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane hat nicht geantwortet: %1</translation>
    </message>
</context>
<context>
    <name>quorvane::TrayMenu</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A deployment in the tray menu: %1 is its name, %2 its state.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Open Quorvane</source>
        <extracomment>Tray menu entry that opens the popup.</extracomment>
        <translation>Quorvane öffnen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Tray menu entry: load the deployments now.</extracomment>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Quit</source>
        <extracomment>Tray menu entry: end the application.</extracomment>
        <translation>Beenden</translation>
    </message>
</context>
</TS>
