<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>APIError</name>
    <message>
        <source>Vercel returned an error (%1): %2</source>
        <extracomment>%1 is the HTTP status code, %2 the message Vercel sent (in English).</extracomment>
        <translation>Vercel がエラーを返しました (%1): %2</translation>
    </message>
    <message>
        <source>Vercel returned an error (%1)</source>
        <extracomment>%1 is the HTTP status code.</extracomment>
        <translation>Vercel がエラーを返しました (%1)</translation>
    </message>
    <message>
        <source>Failed to decode response: %1</source>
        <extracomment>%1 says, in English, which field of the answer was wrong.</extracomment>
        <translation>レスポンスをデコードできませんでした: %1</translation>
    </message>
    <message>
        <source>Network error: %1</source>
        <extracomment>%1 is the network layer&apos;s description of the failure.</extracomment>
        <translation>ネットワークエラー: %1</translation>
    </message>
    <message>
        <source>Invalid URL</source>
        <translation>無効な URL</translation>
    </message>
    <message>
        <source>No access token configured</source>
        <translation>アクセストークンが設定されていません</translation>
    </message>
    <message>
        <source>Your access token is invalid, expired, or was revoked.</source>
        <translation>アクセストークンが無効か、期限切れか、取り消されています。</translation>
    </message>
    <message>
        <source>Invalid response from server</source>
        <translation>サーバーからの応答が無効です</translation>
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
            <numerusform>%n バイト</numerusform>
        </translation>
    </message>
    <message>
        <source>Vercel&apos;s answer was larger than %1 and was not read.</source>
        <extracomment>%1 is a size, such as &quot;4 MB&quot;.</extracomment>
        <translation>Vercel からの応答が %1 を超えていたため、読み込みませんでした。</translation>
    </message>
</context>
<context>
    <name>Autostart</name>
    <message>
        <source>cannot create %1</source>
        <extracomment>Why the autostart entry could not be written; %1 is a folder.</extracomment>
        <translation>%1 を作成できません</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Run against a built-in demo service instead of Vercel.</source>
        <translation>Vercel の代わりに内蔵のデモサービスを使って起動します。</translation>
    </message>
    <message>
        <source>Print the running Quorvane&apos;s state as one JSON line (text, tooltip, class) for a status bar module, and exit.</source>
        <translation>実行中の Quorvane の状態をステータスバーモジュール向けに 1 行の JSON (text, tooltip, class) で出力して終了します。</translation>
    </message>
    <message>
        <source>With --status: print a new line whenever the state changes.</source>
        <translation>--status と併用: 状態が変わるたびに新しい行を出力します。</translation>
    </message>
    <message>
        <source>With --status: print the line&apos;s text only, not JSON (polybar, i3blocks).</source>
        <translation>--status と併用: JSON ではなく行のテキストだけを出力します (polybar、i3blocks)。</translation>
    </message>
    <message>
        <source>Start Quorvane at login (on) or not (off), and exit.</source>
        <translation>ログイン時に Quorvane を起動する (on) かしない (off) かを設定して終了します。</translation>
    </message>
    <message>
        <source>Watches the deployments of a Vercel account from the system tray.
A second start opens the running one&apos;s popup.</source>
        <translation>Vercel アカウントのデプロイをシステムトレイから見守ります。
2 回目の起動では、実行中のインスタンスのポップアップを開きます。</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be written: %1</source>
        <extracomment>%1 is the reason, as the file system gave it.</extracomment>
        <translation>Quorvane: 自動起動エントリを書き込めませんでした: %1</translation>
    </message>
    <message>
        <source>Quorvane starts at login: %1</source>
        <extracomment>%1 is the path of the autostart entry.</extracomment>
        <translation>Quorvane はログイン時に起動します: %1</translation>
    </message>
    <message>
        <source>Quorvane: the autostart entry could not be removed: %1</source>
        <translation>Quorvane: 自動起動エントリを削除できませんでした: %1</translation>
    </message>
    <message>
        <source>Quorvane does not start at login.</source>
        <translation>Quorvane はログイン時に起動しません。</translation>
    </message>
    <message>
        <source>Quorvane: --autostart takes on or off, not &quot;%1&quot;.</source>
        <extracomment>&quot;on&quot; and &quot;off&quot; are typed as they are; %1 is what the user gave instead.</extracomment>
        <translation>Quorvane: --autostart には on か off を指定してください (「%1」は指定できません)。</translation>
    </message>
    <message>
        <source>Quorvane: --follow and --text go with --status.</source>
        <translation>Quorvane: --follow と --text は --status と一緒に使います。</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 says what is wrong with the address.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session; its popup was opened.</source>
        <translation>Quorvane はこのセッションですでに実行中です。そのポップアップを開きました。</translation>
    </message>
    <message>
        <source>Quorvane is already running in this session but did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane はこのセッションですでに実行中ですが、応答がありませんでした: %1</translation>
    </message>
    <message>
        <source>Quorvane: no session bus; a second start will not find this one.</source>
        <translation>Quorvane: セッションバスがありません。2 回目の起動ではこのインスタンスを見つけられません。</translation>
    </message>
    <message>
        <source>Quorvane: the demo service could not listen on 127.0.0.1.</source>
        <translation>Quorvane: デモサービスが 127.0.0.1 で待ち受けできませんでした。</translation>
    </message>
</context>
<context>
    <name>DeploymentState</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>ビルド中</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>初期化中</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>待機中</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>準備完了</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>キャンセル済み</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state, as its badge and row label show it.</extracomment>
        <translation>ブロック済み</translation>
    </message>
</context>
<context>
    <name>DeploymentStore</name>
    <message>
        <source>Your access token expired or was revoked. Create a new token to sign back in.</source>
        <translation>アクセストークンの期限が切れたか、取り消されました。もう一度サインインするには新しいトークンを作成してください。</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Building</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Building&quot;.</extracomment>
        <translation>ビルド中</translation>
    </message>
    <message>
        <source>Error</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Error&quot;.</extracomment>
        <translation>エラー</translation>
    </message>
    <message>
        <source>Initializing</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Initializing&quot;.</extracomment>
        <translation>初期化中</translation>
    </message>
    <message>
        <source>Queued</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Queued&quot;.</extracomment>
        <translation>待機中</translation>
    </message>
    <message>
        <source>Ready</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Ready&quot;.</extracomment>
        <translation>準備完了</translation>
    </message>
    <message>
        <source>Canceled</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Canceled&quot;.</extracomment>
        <translation>キャンセル済み</translation>
    </message>
    <message>
        <source>Blocked</source>
        <extracomment>A deployment&apos;s state after its name in the tray&apos;s status line, &quot;shop: Blocked&quot;.</extracomment>
        <translation>ブロック済み</translation>
    </message>
    <message>
        <source>just now</source>
        <translation>たった今</translation>
    </message>
    <message numerus="yes">
        <source>%n min ago</source>
        <extracomment>How long ago the newest deployment was created, abbreviated for a tooltip.</extracomment>
        <translation>
            <numerusform>%n 分前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n h ago</source>
        <translation>
            <numerusform>%n 時間前</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n d ago</source>
        <translation>
            <numerusform>%n 日前</numerusform>
        </translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>サインアウト中</translation>
    </message>
    <message>
        <source>Quorvane: not signed in</source>
        <translation>Quorvane: サインインしていません</translation>
    </message>
    <message>
        <source>Loading deployments</source>
        <translation>デプロイを読み込み中</translation>
    </message>
    <message>
        <source>Quorvane: loading deployments</source>
        <translation>Quorvane: デプロイを読み込み中</translation>
    </message>
    <message>
        <source>Couldn&apos;t load deployments</source>
        <translation>デプロイを読み込めませんでした</translation>
    </message>
    <message>
        <source>Quorvane: %1</source>
        <extracomment>%1 is the error message.</extracomment>
        <translation>Quorvane: %1</translation>
    </message>
    <message>
        <source>No deployments</source>
        <translation>デプロイはありません</translation>
    </message>
    <message>
        <source>Quorvane: no deployments yet</source>
        <translation>Quorvane: まだデプロイはありません</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the deployment&apos;s name, %2 its state.</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: %2, %3</source>
        <extracomment>%1 is the deployment&apos;s name, %2 its state, %3 its age (&quot;5 min ago&quot;).</extracomment>
        <translation>%1: %2、%3</translation>
    </message>
    <message>
        <source>Waiting for the keyring</source>
        <translation>キーリングを待機中</translation>
    </message>
    <message>
        <source>Quorvane: waiting for the keyring...</source>
        <translation>Quorvane: キーリングを待機中...</translation>
    </message>
</context>
<context>
    <name>VercelAPI</name>
    <message>
        <source>%1 is not usable: %2</source>
        <extracomment>%1 is the environment variable&apos;s name, %2 the reason.</extracomment>
        <translation>%1 は使用できません: %2</translation>
    </message>
    <message>
        <source>it is not an absolute address</source>
        <translation>絶対アドレスではありません</translation>
    </message>
    <message>
        <source>it must not carry credentials, a query or a fragment</source>
        <translation>認証情報、クエリ、フラグメントを含めることはできません</translation>
    </message>
    <message>
        <source>plain http is only accepted for this machine (127.0.0.1, ::1 or localhost), since the access token would travel in the clear; use https for %1</source>
        <extracomment>%1 is the host name that was given.</extracomment>
        <translation>暗号化されない http はこのマシン (127.0.0.1、::1、localhost) に対してのみ使えます。アクセストークンが平文で送られてしまうためです。%1 には https を使ってください</translation>
    </message>
    <message>
        <source>only https (or http to this machine) is supported</source>
        <translation>https (またはこのマシンへの http) のみ対応しています</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>リクエストがタイムアウトしました。</translation>
    </message>
    <message>
        <source>The connection closed before Vercel answered. The request was not sent again; it may have taken effect.</source>
        <translation>Vercel が応答する前に接続が閉じられました。リクエストは再送していませんが、すでに反映されている可能性があります。</translation>
    </message>
</context>
<context>
    <name>quorvane::AppDelegate</name>
    <message>
        <source>Quorvane: the interface could not be loaded:</source>
        <translation>Quorvane: インターフェースを読み込めませんでした:</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window hides it; starting Quorvane again (or a status bar module, see quorvane --help) brings it back.</source>
        <translation>Quorvane: このデスクトップにはシステムトレイが見つからないため、代わりにウィンドウとして開きます。ウィンドウを閉じると非表示になり、Quorvane をもう一度起動する (またはステータスバーモジュールを使う。quorvane --help を参照) と再び表示されます。</translation>
    </message>
    <message>
        <source>Quorvane: no system tray was found on this desktop, so Quorvane opens as a window instead. Closing the window quits Quorvane.</source>
        <translation>Quorvane: このデスクトップにはシステムトレイが見つからないため、代わりにウィンドウとして開きます。ウィンドウを閉じると Quorvane は終了します。</translation>
    </message>
</context>
<context>
    <name>quorvane::NotificationManager</name>
    <message>
        <source>Show Build Log</source>
        <extracomment>Notification button that opens the deployment in the popup.</extracomment>
        <translation>ビルドログを表示</translation>
    </message>
    <message>
        <source>Show Deployment</source>
        <translation>デプロイを表示</translation>
    </message>
    <message>
        <source>Deployment Ready</source>
        <translation>デプロイ完了</translation>
    </message>
    <message>
        <source>Deployment Failed</source>
        <translation>デプロイ失敗</translation>
    </message>
    <message>
        <source>Open in Browser</source>
        <translation>ブラウザで開く</translation>
    </message>
    <message>
        <source>Visit</source>
        <translation>アクセス</translation>
    </message>
</context>
<context>
    <name>quorvane::StatusClient</name>
    <message>
        <source>Quorvane: the running instance has ended.</source>
        <translation>Quorvane: 実行中のインスタンスが終了しました。</translation>
    </message>
    <message>
        <source>Quorvane: there is no session bus, so no running Quorvane can be asked.</source>
        <translation>Quorvane: セッションバスがないため、実行中の Quorvane に問い合わせできません。</translation>
    </message>
    <message>
        <source>Quorvane is not running in this session.</source>
        <translation>Quorvane はこのセッションで実行されていません。</translation>
    </message>
    <message>
        <source>Quorvane did not answer: %1</source>
        <extracomment>%1 is the D-Bus error, as the bus words it.</extracomment>
        <translation>Quorvane から応答がありませんでした: %1</translation>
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
        <translation>Quorvane を開く</translation>
    </message>
    <message>
        <source>Refresh</source>
        <extracomment>Tray menu entry: load the deployments now.</extracomment>
        <translation>更新</translation>
    </message>
    <message>
        <source>Quit</source>
        <extracomment>Tray menu entry: end the application.</extracomment>
        <translation>終了</translation>
    </message>
</context>
</TS>
