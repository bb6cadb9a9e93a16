<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>APIError</name>
    <message>
        <source>Vercel returned an error (%1): %2</source>
        <extracomment>%1 is the HTTP status code, %2 the message Vercel sent (in English).</extracomment>
        <translation>Vercel devolvió un error (%1): %2</translation>
    </message>
    <message>
        <source>Vercel returned an error (%1)</source>
        <extracomment>%1 is the HTTP status code.</extracomment>
        <translation>Vercel devolvió un error (%1)</translation>
    </message>
    <message>
        <source>Failed to decode response: %1</source>
        <extracomment>%1 says, in English, which field of the answer was wrong.</extracomment>
        <translation>No se pudo decodificar la respuesta: %1</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <extracomment>%1 is the network layer&apos;s description of the failure.</extracomment>
        <translation>Error de red: %1</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>URL no válida</translation>
    </message>
    <message>
        <source>No access token configured</source>
        <translation>No hay ningún token de acceso configurado</translation>
    </message>
    <message>
        <source>Your access token is invalid, expired, or was revoked.</source>
        <translation>Tu token de acceso no es válido, ha caducado o fue revocado.</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>Respuesta no válida del servidor</translation>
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
            <numerusform>%n byte</numerusform>
            <numerusform>%n bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>Vercel&apos;s answer was larger than %1 and was not read.</source>
        <extracomment>%1 is a size, such as &quot;4 MB&quot;.</extracomment>
        <translation>La respuesta de Vercel superaba %1 y no se leyó.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>cannot create %1</source>
        <extracomment>Why the autostart entry could not be written; %1 is a folder.</extracomment>
        <translation>no se puede crear %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Run against a built-in demo service instead of Vercel.</source>
        <translation>Usar un servicio de demostración integrado en lugar de Vercel.</translation>
    </message>
    <message>
        <source>Print the running Quorvane&apos;s state as one JSON line (text, tooltip, class) for a status bar module, and exit.</source>
        <translation>Mostrar el estado del Quorvane en ejecución como una línea JSON (text, tooltip, class) para un módulo de barra de estado y salir.</translation>
    </message>
    <message>
        <source>With --status: print a new line whenever the state changes.</source>
        <translation>Con --status: mostrar una línea nueva cada vez que cambie el estado.</translation>
    </message>
    <message>
        <source>With --status: print the line&apos;s text only, not JSON (polybar, i3blocks).</source>
        <translation>Con --status: mostrar solo el texto de la línea, sin JSON (polybar, i3blocks).</translation>
    </message>
    <message>
        <source>Start Quorvane at login (on) or not (off), and exit.</source>
        <translation>Iniciar Quorvane al iniciar sesión (on) o no (off) y salir.</translation>
    </message>
    <message>
        <source>Watches the deployments of a Vercel account from the system tray.
A second start opens the running one&apos;s popup.</source>
        <translation>Vigila los despliegues de una cuenta de Vercel desde la bandeja del sistema.
Un segundo inicio abre la ventana emergente de la instancia en ejecución.</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be written: %1</source>
        <extracomment>%1 is the reason, as the file system gave it.</extracomment>
        <translation>Quorvane: no se pudo escribir la entrada de inicio automático: %1</translation>
    </message>
    <message>
        <source>Quorvane starts at login: %1</source>
        <extracomment>%1 is the path of the autostart entry.</extracomment>
        <translation>Quorvane se inicia al iniciar sesión: %1</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be removed: %1</source>
        <translation>Quorvane: no se pudo eliminar la entrada de inicio automático: %1</translation>
    </message>
    <message>
        <source>Quorvane does not start at login.</source>
        <translation>Quorvane no se inicia al iniciar sesión.</translation>
    </message>
    <message>
        <source>Quorvane: --autostart takes on or off, not &quot;%1&quot;.</source>
        <extracomment>&quot;on&quot; and &quot;off&quot; are typed as they are; %1 is what the user gave instead.</extracomment>
        <translation>Quorvane: --autostart admite on u off, no «%1».</translation>
    </message>
    <message>
        <source>Quorvane: --follow and --text go with --status.</source>
        <translation>Quorvane: --follow y --text se usan con --status.</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 says what is wrong with the address.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session; its popup was opened.</source>
        <translation>Quorvane ya se está ejecutando en esta sesión; se abrió su ventana emergente.</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session but did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane ya se está ejecutando en esta sesión, pero no respondió: %1</translation>
    </message>
    <message>
        <source>Quorvane: no session bus; a second start will not find this one.</source>
        <translation>Quorvane: no hay bus de sesión; un segundo inicio no encontrará esta instancia.</translation>
    </message>
    <message>
        <source>Quorvane: the demo service could not listen on 127.0.0.1.</source>
        <translation>Quorvane: el servicio de demostración no pudo escuchar en 127.0.0.1.</translation>
    </message>
</context>
<context>
    <name>DeploymentState</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Compilando</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Error</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Inicializando</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>En cola</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Bloqueado</translation>
    </message>
</context>
<context>
    <name>DeploymentStore</name>
    <message>
        <source>Your access token expired or was revoked. Create a new token to sign back in.</source>
        <translation>Tu token de acceso caducó o fue revocado. Crea un token nuevo para volver a iniciar sesión.</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Building&quot;.</extracomment>
        <translation>Compilando</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Error&quot;.</extracomment>
        <translation>Error</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Initializing&quot;.</extracomment>
        <translation>Inicializando</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Queued&quot;.</extracomment>
        <translation>En cola</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Ready&quot;.</extracomment>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Canceled&quot;.</extracomment>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Blocked&quot;.</extracomment>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>justo ahora</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <extracomment>How long ago the newest deployment was created, abbreviated for a tooltip.</extracomment>
        <translation>
            <numerusform>hace %n min</numerusform>
            <numerusform>hace %n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>hace %n h</numerusform>
            <numerusform>hace %n h</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>hace %n día</numerusform>
            <numerusform>hace %n días</numerusform>
        </translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Sesión cerrada</translation>
    </message>
    <message>
        <source>Quorvane: not signed in</source>
        <translation>Quorvane: sin iniciar sesión</translation>
    </message>
    <message>
        <source>Loading deployments</source>
        <translation>Cargando despliegues</translation>
    </message>
    <message>
        <source>Quorvane: loading deployments</source>
        <translation>Quorvane: cargando despliegues</translation>
    </message>
    <message>
        <source>Couldn&apos;t load deployments</source>
        <translation>No se pudieron cargar los despliegues</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 is the error message.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>No deployments</source>
        <translation>No hay despliegues</translation>
    </message>
    <message>
        <source>Quorvane: no deployments yet</source>
        <translation>Quorvane: todavía no hay despliegues</translation>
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
        <translation>Esperando al llavero</translation>
    </message>
    <message>
        <source>Quorvane: waiting for the keyring...</source>
        <translation>Quorvane: esperando al llavero...</translation>
    </message>
</context>
<context>
    <name>VercelAPI</name>
    <message>
        <source>%1 is not usable: %2</source>
        <extracomment>%1 is the environment variable&apos;s name, %2 the reason.</extracomment>
        <translation>%1 no se puede usar: %2</translation>
    </message>
    <message>
        <source>it is not an absolute address</source>
        <translation>no es una dirección absoluta</translation>
    </message>
    <message>
        <source>it must not carry credentials, a query or a fragment</source>
        <translation>no debe llevar credenciales, consulta ni fragmento</translation>
    </message>
    <message>
        <source>plain http is only accepted for this machine (127.0.0.1, ::1 or localhost), since the access token would travel in the clear; use https for %1</source>
        <extracomment>%1 is the host name that was given.</extracomment>
        <translation>http sin cifrar solo se acepta para este equipo (127.0.0.1, ::1 o localhost), ya que el token de acceso viajaría sin cifrar; usa https para %1</translation>
    </message>
    <message>
        <source>only https (or http to this machine) is supported</source>
        <translation>solo se admite https (o http a este equipo)</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>Se agotó el tiempo de espera de la solicitud.</translation>
    </message>
    <message>
        <source>The connection closed before Vercel answered. The request was not sent again; it may have taken effect.</source>
        <translation>La conexión se cerró antes de que Vercel respondiera. La solicitud no se volvió a enviar; es posible que haya surtido efecto.</translation>
    </message>
</context>
<context>
    <name>quorvane::AppDelegate</name>
    <message>
        <source>Quorvane: the interface could not be loaded:</source>
        <translation>Quorvane: no se pudo cargar la interfaz:</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window hides it; starting Quorvane again (or a status bar module, see quorvane --help) brings it back.</source>
        <translation>Quorvane: no se encontró una bandeja del sistema en este escritorio, así que Quorvane se abre como ventana. Cerrar la ventana la oculta; volver a iniciar Quorvane (o un módulo de barra de estado, consulta quorvane --help) la trae de vuelta.</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window quits Quorvane.</source>
        <translation>Quorvane: no se encontró una bandeja del sistema en este escritorio, así que Quorvane se abre como ventana. Cerrar la ventana cierra Quorvane.</translation>
    </message>
</context>
<context>
    <name>quorvane::NotificationManager</name>
    <message>
        <source>Show Build Log</source>
        <extracomment>Notification button that opens the deployment in the popup.</extracomment>
        <translation>Mostrar registro de compilación</translation>
    </message>
    <message>
        <source>Show Deployment</source>
        <translation>Mostrar despliegue</translation>
    </message>
    <message>
        <source>Deployment Ready</source>
        <translation>Despliegue listo</translation>
    </message>
    <message>
        <source>Deployment Failed</source>
        <translation>Error en el despliegue</translation>
    </message>
    <message>
        <source>Open in Browser</source>
        <translation>Abrir en el navegador</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>Visitar</translation>
    </message>
</context>
<context>
    <name>quorvane::StatusClient</name>
    <message>
        <source>Quorvane: the running instance has ended.</source>
        <translation>Quorvane: la instancia en ejecución ha terminado.</translation>
    </message>
    <message>
        <source>Quorvane: there is no session bus, so no running Quorvane can be asked.</source>
        <translation>Quorvane: no hay bus de sesión, así que no se puede consultar ningún Quorvane en ejecución.</translation>
    </message>
    <message>
        <source>Quorvane is not running in this session.</source>
        <translation>Quorvane no se está ejecutando en esta sesión.</translation>
    </message>
    <message>
        <source>Quorvane did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane no respondió: %1</translation>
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
        <translation>Abrir Quorvane</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Tray menu entry: load the deployments now.</extracomment>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Quit</source>
        <extracomment>Tray menu entry: end the application.</extracomment>
        <translation>Salir</translation>
    </message>
</context>
</TS>
