<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>APIError</name>
    <message>
        <source>Vercel returned an error (%1): %2</source>
        <extracomment>%1 is the HTTP status code, %2 the message Vercel sent (in English).</extracomment>
        <translation>Vercel a renvoyé une erreur (%1) : %2</translation>
    </message>
    <message>
        <source>Vercel returned an error (%1)</source>
        <extracomment>%1 is the HTTP status code.</extracomment>
        <translation>Vercel a renvoyé une erreur (%1)</translation>
    </message>
    <message>
        <source>Failed to decode response: %1</source>
        <extracomment>%1 says, in English, which field of the answer was wrong.</extracomment>
        <translation>Impossible de décoder la réponse : %1</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <extracomment>%1 is the network layer&apos;s description of the failure.</extracomment>
        <translation>Erreur réseau : %1</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>URL non valide</translation>
    </message>
    <message>
        <source>No access token configured</source>
        <translation>Aucun jeton d’accès configuré</translation>
    </message>
    <message>
        <source>Your access token is invalid, expired, or was revoked.</source>
        <translation>Votre jeton d’accès n’est pas valide, a expiré ou a été révoqué.</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>Réponse du serveur non valide</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message numerus="yes">
        <source>%n bytes</source>
        <translation>
            <numerusform>%n octet</numerusform>
            <numerusform>%n octets</numerusform>
        </translation>
    </message>
    <message>
        <source>Vercel&apos;s answer was larger than %1 and was not read.</source>
        <extracomment>%1 is a size, such as &quot;4 MB&quot;.</extracomment>
        <translation>La réponse de Vercel dépassait %1 et n’a pas été lue.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>cannot create %1</source>
        <extracomment>Why the autostart entry could not be written; %1 is a folder.</extracomment>
        <translation>impossible de créer %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Run against a built-in demo service instead of Vercel.</source>
        <translation>Utiliser un service de démonstration intégré au lieu de Vercel.</translation>
    </message>
    <message>
        <source>Print the running Quorvane&apos;s state as one JSON line (text, tooltip, class) for a status bar module, and exit.</source>
        <translation>Afficher l’état du Quorvane en cours d’exécution sur une ligne JSON (text, tooltip, class) pour un module de barre d’état, puis quitter.</translation>
    </message>
    <message>
        <source>With --status: print a new line whenever the state changes.</source>
        <translation>Avec --status : afficher une nouvelle ligne à chaque changement d’état.</translation>
    </message>
    <message>
        <source>With --status: print the line&apos;s text only, not JSON (polybar, i3blocks).</source>
        <translation>Avec --status : afficher seulement le texte de la ligne, sans JSON (polybar, i3blocks).</translation>
    </message>
    <message>
        <source>Start Quorvane at login (on) or not (off), and exit.</source>
        <translation>Lancer Quorvane à l’ouverture de session (on) ou non (off), puis quitter.</translation>
    </message>
    <message>
        <source>Watches the deployments of a Vercel account from the system tray.
A second start opens the running one&apos;s popup.</source>
        <translation>Surveille les déploiements d’un compte Vercel depuis la zone de notification.
Un second lancement ouvre la fenêtre de l’instance en cours.</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be written: %1</source>
        <extracomment>%1 is the reason, as the file system gave it.</extracomment>
        <translation>Quorvane : impossible d’écrire l’entrée de démarrage automatique : %1</translation>
    </message>
    <message>
        <source>Quorvane starts at login: %1</source>
        <extracomment>%1 is the path of the autostart entry.</extracomment>
        <translation>Quorvane démarre à l’ouverture de session : %1</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be removed: %1</source>
        <translation>Quorvane : impossible de supprimer l’entrée de démarrage automatique : %1</translation>
    </message>
    <message>
        <source>Quorvane does not start at login.</source>
        <translation>Quorvane ne démarre pas à l’ouverture de session.</translation>
    </message>
    <message>
        <source>Quorvane: --autostart takes on or off, not &quot;%1&quot;.</source>
        <extracomment>&quot;on&quot; and &quot;off&quot; are typed as they are; %1 is what the user gave instead.</extracomment>
        <translation>Quorvane : --autostart attend on ou off, pas « %1 ».</translation>
    </message>
    <message>
        <source>Quorvane: --follow and --text go with --status.</source>
        <translation>Quorvane : --follow et --text s’utilisent avec --status.</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 says what is wrong with the address.</extracomment>
        <translation>Quorvane : %1</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session; its popup was opened.</source>
        <translation>Quorvane est déjà en cours d’exécution dans cette session ; sa fenêtre a été ouverte.</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session but did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane est déjà en cours d’exécution dans cette session mais n’a pas répondu : %1</translation>
    </message>
    <message>
        <source>Quorvane: no session bus; a second start will not find this one.</source>
        <translation>Quorvane : pas de bus de session ; un second lancement ne trouvera pas cette instance.</translation>
    </message>
    <message>
        <source>Quorvane: the demo service could not listen on 127.0.0.1.</source>
        <translation>Quorvane : le service de démonstration n’a pas pu écouter sur 127.0.0.1.</translation>
    </message>
</context>
<context>
    <name>DeploymentState</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Compilation</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Initialisation</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>En file d’attente</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Bloqué</translation>
    </message>
</context>
<context>
    <name>DeploymentStore</name>
    <message>
        <source>Your access token expired or was revoked. Create a new token to sign back in.</source>
        <translation>Votre jeton d’accès a expiré ou a été révoqué. Créez un nouveau jeton pour vous reconnecter.</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Building&quot;.</extracomment>
        <translation>Compilation</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Error&quot;.</extracomment>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Initializing&quot;.</extracomment>
        <translation>Initialisation</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Queued&quot;.</extracomment>
        <translation>En file d’attente</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Ready&quot;.</extracomment>
        <translation>Prêt</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Canceled&quot;.</extracomment>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Blocked&quot;.</extracomment>
        <translation>Bloqué</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>à l’instant</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <extracomment>How long ago the newest deployment was created, abbreviated for a tooltip.</extracomment>
        <translation>
            <numerusform>il y a %n min</numerusform>
            <numerusform>il y a %n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>il y a %n h</numerusform>
            <numerusform>il y a %n h</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>il y a %n jour</numerusform>
            <numerusform>il y a %n jours</numerusform>
        </translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>Quorvane: not signed in</source>
        <translation>Quorvane : non connecté</translation>
    </message>
    <message>
        <source>Loading deployments</source>
        <translation>Chargement des déploiements</translation>
    </message>
    <message>
        <source>Quorvane: loading deployments</source>
        <translation>Quorvane : chargement des déploiements</translation>
    </message>
    <message>
        <source>Couldn&apos;t load deployments</source>
        <translation>Impossible de charger les déploiements</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 is the error message.</extracomment>
        <translation>Quorvane : %1</translation>
    </message>
    <message>
        <source>No deployments</source>
        <translation>Aucun déploiement</translation>
    </message>
    <message>
        <source>Quorvane: no deployments yet</source>
        <translation>Quorvane : aucun déploiement pour l’instant</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the deployment&apos;s name, %2 its state.</extracomment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>%1: %2, %3</source>
        <extracomment>%1 is the deployment&apos;s name, %2 its state, %3 its age (&quot;5 min ago&quot;).</extracomment>
        <translation>%1 : %2, %3</translation>
    </message>
    <message>
        <source>Waiting for the keyring</source>
        <translation>En attente du trousseau</translation>
    </message>
    <message>
        <source>Quorvane: waiting for the keyring...</source>
        <translation>Quorvane : en attente du trousseau…</translation>
    </message>
</context>
<context>
    <name>VercelAPI</name>
    <message>
        <source>%1 is not usable: %2</source>
        <extracomment>%1 is the environment variable&apos;s name, %2 the reason.</extracomment>
        <translation>%1 n’est pas utilisable : %2</translation>
    </message>
    <message>
        <source>it is not an absolute address</source>
        <translation>ce n’est pas une adresse absolue</translation>
    </message>
    <message>
        <source>it must not carry credentials, a query or a fragment</source>
        <translation>elle ne doit contenir ni identifiants, ni requête, ni fragment</translation>
    </message>
    <message>
        <source>plain http is only accepted for this machine (127.0.0.1, ::1 or localhost), since the access token would travel in the clear; use https for %1</source>
        <extracomment>%1 is the host name that was given.</extracomment>
        <translation>le http non chiffré n’est accepté que pour cette machine (127.0.0.1, ::1 ou localhost), car le jeton d’accès circulerait en clair ; utilisez https pour %1</translation>
    </message>
    <message>
        <source>only https (or http to this machine) is supported</source>
        <translation>seul https (ou http vers cette machine) est pris en charge</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>La requête a expiré.</translation>
    </message>
    <message>
        <source>The connection closed before Vercel answered. The request was not sent again; it may have taken effect.</source>
        <translation>La connexion s’est fermée avant que Vercel ne réponde. La requête n’a pas été renvoyée ; elle a peut-être pris effet.</translation>
    </message>
</context>
<context>
    <name>quorvane::AppDelegate</name>
    <message>
        <source>Quorvane: the interface could not be loaded:</source>
        <translation>Quorvane : impossible de charger l’interface :</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window hides it; starting Quorvane again (or a status bar module, see quorvane --help) brings it back.</source>
        <translation>Quorvane : aucune zone de notification n’a été trouvée sur ce bureau, Quorvane s’ouvre donc dans une fenêtre. Fermer la fenêtre la masque ; relancer Quorvane (ou un module de barre d’état, voir quorvane --help) la fait revenir.</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window quits Quorvane.</source>
        <translation>Quorvane : aucune zone de notification n’a été trouvée sur ce bureau, Quorvane s’ouvre donc dans une fenêtre. Fermer la fenêtre quitte Quorvane.</translation>
    </message>
</context>
<context>
    <name>quorvane::NotificationManager</name>
    <message>
        <source>Show Build Log</source>
        <extracomment>Notification button that opens the deployment in the popup.</extracomment>
        <translation>Afficher le journal de build</translation>
    </message>
    <message>
        <source>Show Deployment</source>
        <translation>Afficher le déploiement</translation>
    </message>
    <message>
        <source>Deployment Ready</source>
        <translation>Déploiement prêt</translation>
    </message>
    <message>
        <source>Deployment Failed</source>
        <translation>Échec du déploiement</translation>
    </message>
    <message>
        <source>Open in Browser</source>
        <translation>Ouvrir dans le navigateur</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Visiter</translation>
    </message>
</context>
<context>
    <name>quorvane::StatusClient</name>
    <message>
        <source>Quorvane: the running instance has ended.</source>
        <translation>Quorvane : l’instance en cours s’est arrêtée.</translation>
    </message>
    <message>
        <source>Quorvane: there is no session bus, so no running Quorvane can be asked.</source>
        <translation>Quorvane : il n’y a pas de bus de session, aucun Quorvane en cours ne peut donc être interrogé.</translation>
    </message>
    <message>
        <source>Quorvane is not running in this session.</source>
        <translation>Quorvane n’est pas en cours d’exécution dans cette session.</translation>
    </message>
    <message>
        <source>Quorvane did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane n’a pas répondu : %1</translation>
    </message>
</context>
<context>
    <name>quorvane::TrayMenu</name>
    <message>
        <source>%1: %2</source>
        <extracomment>A deployment in the tray menu: %1 is its name, %2 its state.</extracomment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>Open Quorvane</source>
        <extracomment>Tray menu entry that opens the popup.</extracomment>
        <translation>Ouvrir Quorvane</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Tray menu entry: load the deployments now.</extracomment>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Quit</source>
        <extracomment>Tray menu entry: end the application.</extracomment>
        <translation>Quitter</translation>
    </message>
</context>
</TS>
