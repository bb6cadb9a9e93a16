<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>APIError</name>
    <message>
        <source>Vercel returned an error (%1): %2</source>
        <extracomment>%1 is the HTTP status code, %2 the message Vercel sent (in English).</extracomment>
        <translation>A Vercel retornou um erro (%1): %2</translation>
    </message>
    <message>
        <source>Vercel returned an error (%1)</source>
        <extracomment>%1 is the HTTP status code.</extracomment>
        <translation>A Vercel retornou um erro (%1)</translation>
    </message>
    <message>
        <source>Failed to decode response: %1</source>
        <extracomment>%1 says, in English, which field of the answer was wrong.</extracomment>
        <translation>Falha ao decodificar a resposta: %1</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <extracomment>%1 is the network layer&apos;s description of the failure.</extracomment>
        <translation>Erro de rede: %1</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>URL inválida</translation>
    </message>
    <message>
        <source>No access token configured</source>
        <translation>Nenhum token de acesso configurado</translation>
    </message>
    <message>
        <source>Your access token is invalid, expired, or was revoked.</source>
        <translation>Seu token de acesso é inválido, expirou ou foi revogado.</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>Resposta inválida do servidor</translation>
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
        <translation>A resposta da Vercel era maior que %1 e não foi lida.</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>cannot create %1</source>
        <extracomment>Why the autostart entry could not be written; %1 is a folder.</extracomment>
        <translation>não é possível criar %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Run against a built-in demo service instead of Vercel.</source>
        <translation>Usar um serviço de demonstração embutido em vez da Vercel.</translation>
    </message>
    <message>
        <source>Print the running Quorvane&apos;s state as one JSON line (text, tooltip, class) for a status bar module, and exit.</source>
        <translation>Exibir o estado do Quorvane em execução como uma linha JSON (text, tooltip, class) para um módulo de barra de status e sair.</translation>
    </message>
    <message>
        <source>With --status: print a new line whenever the state changes.</source>
        <translation>Com --status: exibir uma nova linha sempre que o estado mudar.</translation>
    </message>
    <message>
        <source>With --status: print the line&apos;s text only, not JSON (polybar, i3blocks).</source>
        <translation>Com --status: exibir apenas o texto da linha, sem JSON (polybar, i3blocks).</translation>
    </message>
    <message>
        <source>Start Quorvane at login (on) or not (off), and exit.</source>
        <translation>Iniciar o Quorvane no login (on) ou não (off) e sair.</translation>
    </message>
    <message>
        <source>Watches the deployments of a Vercel account from the system tray.
A second start opens the running one&apos;s popup.</source>
        <translation>Acompanha as implantações de uma conta da Vercel pela bandeja do sistema.
Uma segunda execução abre o popup da instância em execução.</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be written: %1</source>
        <extracomment>%1 is the reason, as the file system gave it.</extracomment>
        <translation>Quorvane: não foi possível gravar a entrada de inicialização automática: %1</translation>
    </message>
    <message>
        <source>Quorvane starts at login: %1</source>
        <extracomment>%1 is the path of the autostart entry.</extracomment>
        <translation>O Quorvane inicia no login: %1</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be removed: %1</source>
        <translation>Quorvane: não foi possível remover a entrada de inicialização automática: %1</translation>
    </message>
    <message>
        <source>Quorvane does not start at login.</source>
        <translation>O Quorvane não inicia no login.</translation>
    </message>
    <message>
        <source>Quorvane: --autostart takes on or off, not &quot;%1&quot;.</source>
        <extracomment>&quot;on&quot; and &quot;off&quot; are typed as they are; %1 is what the user gave instead.</extracomment>
        <translation>Quorvane: --autostart aceita on ou off, não “%1”.</translation>
    </message>
    <message>
        <source>Quorvane: --follow and --text go with --status.</source>
        <translation>Quorvane: --follow e --text são usados com --status.</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 says what is wrong with the address.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session; its popup was opened.</source>
        <translation>O Quorvane já está em execução nesta sessão; o popup dele foi aberto.</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session but did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>O Quorvane já está em execução nesta sessão, mas não respondeu: %1</translation>
    </message>
    <message>
        <source>Quorvane: no session bus; a second start will not find this one.</source>
        <translation>Quorvane: sem barramento de sessão; uma segunda execução não encontrará esta instância.</translation>
    </message>
    <message>
        <source>Quorvane: the demo service could not listen on 127.0.0.1.</source>
        <translation>Quorvane: o serviço de demonstração não conseguiu escutar em 127.0.0.1.</translation>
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
        <translation>Erro</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Inicializando</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Na fila</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>Pronto</translation>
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
        <translation>Seu token de acesso expirou ou foi revogado. Crie um novo token para entrar novamente.</translation>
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
        <translation>Erro</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Initializing&quot;.</extracomment>
        <translation>Inicializando</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Queued&quot;.</extracomment>
        <translation>Na fila</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Ready&quot;.</extracomment>
        <translation>Pronto</translation>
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
        <translation>agora mesmo</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <extracomment>How long ago the newest deployment was created, abbreviated for a tooltip.</extracomment>
        <translation>
            <numerusform>há %n min</numerusform>
            <numerusform>há %n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>há %n h</numerusform>
            <numerusform>há %n h</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>há %n dia</numerusform>
            <numerusform>há %n dias</numerusform>
        </translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Desconectado</translation>
    </message>
    <message>
        <source>Quorvane: not signed in</source>
        <translation>Quorvane: não conectado</translation>
    </message>
    <message>
        <source>Loading deployments</source>
        <translation>Carregando implantações</translation>
    </message>
    <message>
        <source>Quorvane: loading deployments</source>
        <translation>Quorvane: carregando implantações</translation>
    </message>
    <message>
        <source>Couldn&apos;t load deployments</source>
        <translation>Não foi possível carregar as implantações</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 is the error message.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>No deployments</source>
        <translation>Nenhuma implantação</translation>
    </message>
    <message>
        <source>Quorvane: no deployments yet</source>
        <translation>Quorvane: nenhuma implantação ainda</translation>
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
        <translation>Aguardando o chaveiro</translation>
    </message>
    <message>
        <source>Quorvane: waiting for the keyring...</source>
        <translation>Quorvane: aguardando o chaveiro...</translation>
    </message>
</context>
<context>
    <name>VercelAPI</name>
    <message>
        <source>%1 is not usable: %2</source>
        <extracomment>%1 is the environment variable&apos;s name, %2 the reason.</extracomment>
        <translation>%1 não pode ser usado: %2</translation>
    </message>
    <message>
        <source>it is not an absolute address</source>
        <translation>não é um endereço absoluto</translation>
    </message>
    <message>
        <source>it must not carry credentials, a query or a fragment</source>
        <translation>não pode conter credenciais, consulta ou fragmento</translation>
    </message>
    <message>
        <source>plain http is only accepted for this machine (127.0.0.1, ::1 or localhost), since the access token would travel in the clear; use https for %1</source>
        <extracomment>%1 is the host name that was given.</extracomment>
        <translation>http sem criptografia só é aceito para esta máquina (127.0.0.1, ::1 ou localhost), pois o token de acesso trafegaria às claras; use https para %1</translation>
    </message>
    <message>
        <source>only https (or http to this machine) is supported</source>
        <translation>apenas https (ou http para esta máquina) é suportado</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>A solicitação excedeu o tempo limite.</translation>
    </message>
    <message>
        <source>The connection closed before Vercel answered. The request was not sent again; it may have taken effect.</source>
        <translation>A conexão foi encerrada antes de a Vercel responder. A solicitação não foi enviada de novo; ela pode ter sido aplicada.</translation>
    </message>
</context>
<context>
    <name>quorvane::AppDelegate</name>
    <message>
        <source>Quorvane: the interface could not be loaded:</source>
        <translation>Quorvane: não foi possível carregar a interface:</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window hides it; starting Quorvane again (or a status bar module, see quorvane --help) brings it back.</source>
        <translation>Quorvane: nenhuma bandeja do sistema foi encontrada nesta área de trabalho, então o Quorvane abre como janela. Fechar a janela a oculta; iniciar o Quorvane de novo (ou um módulo de barra de status, veja quorvane --help) a traz de volta.</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window quits Quorvane.</source>
        <translation>Quorvane: nenhuma bandeja do sistema foi encontrada nesta área de trabalho, então o Quorvane abre como janela. Fechar a janela encerra o Quorvane.</translation>
    </message>
</context>
<context>
    <name>quorvane::NotificationManager</name>
    <message>
        <source>Show Build Log</source>
        <extracomment>Notification button that opens the deployment in the popup.</extracomment>
        <translation>Mostrar log de build</translation>
    </message>
    <message>
        <source>Show Deployment</source>
        <translation>Mostrar implantação</translation>
    </message>
    <message>
        <source>Deployment Ready</source>
        <translation>Implantação pronta</translation>
    </message>
    <message>
        <source>Deployment Failed</source>
        <translation>Falha na implantação</translation>
    </message>
    <message>
        <source>Open in Browser</source>
        <translation>Abrir no navegador</translation>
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
        <translation>Quorvane: a instância em execução foi encerrada.</translation>
    </message>
    <message>
        <source>Quorvane: there is no session bus, so no running Quorvane can be asked.</source>
        <translation>Quorvane: não há barramento de sessão, então nenhum Quorvane em execução pode ser consultado.</translation>
    </message>
    <message>
        <source>Quorvane is not running in this session.</source>
        <translation>O Quorvane não está em execução nesta sessão.</translation>
    </message>
    <message>
        <source>Quorvane did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>O Quorvane não respondeu: %1</translation>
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
        <translation>Abrir o Quorvane</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Tray menu entry: load the deployments now.</extracomment>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Quit</source>
        <extracomment>Tray menu entry: end the application.</extracomment>
        <translation>Sair</translation>
    </message>
</context>
</TS>
