import QtQuick
import com.quorvane.components
import com.quorvane.views.list
import com.quorvane.views.navigation
import com.quorvane.store

// The signed-in interface: the header over a stage on which pages slide sideways. One value says
// which page is in front, one offset how far it has slid; there is no stack of pages.
// The keyboard goes to the page in front; Escape that it leaves goes back.
FocusScope {
    id: root

    required property DeploymentStore store
    // Handed down by the root view; the page logic does not read it.
    property bool showSettings: false

    property var currentDestination: NavigationDestination.list
    // x of the front page: 0 fully shown, viewWidth just off the right edge.
    property real swipeOffset: 0
    // A touchpad page swipe is under way.
    property bool isSwiping: false
    // The deployment whose detail page was shown last.
    property var lastDetail: null
    readonly property real viewWidth: 380
    // A page swipe passed its threshold and is finishing.
    property bool swipeCompleted: false
    // The list page is the current page; swipes then go to the rows.
    property bool isListPageShown: true

    readonly property bool onList: currentDestination.kind === "list"
    readonly property bool onSettings: currentDestination.kind === "settings"
    // The page in front slides over the whole stage (see NavigationDestination).
    readonly property bool onWholeStage: currentDestination.wholeStage
    // How far the front page covers the list below the top bar, 0...1.
    readonly property real detailProgress: onWholeStage || (onList && !isSwiping)
                                           ? 0 : Math.min(1, Math.max(0, 1 - swipeOffset / viewWidth))
    // x of the list under a page: a third of the width to the left while covered.
    readonly property real listOffset: onList && !isSwiping
                                       ? 0 : (Math.min(viewWidth, swipeOffset) / viewWidth - 1) * viewWidth / 3
    // The deployment named in the back bar. While its page is in front, as the store has it now:
    // its state moves on while the page is open.
    readonly property var shownDeployment: currentDestination.kind !== "detail" ? lastDetail
                                           : followedDeployment !== null ? followedDeployment
                                           : currentDestination.deployment
    // The shown deployment's record in the store's latest list; null while none is shown or the
    // list no longer holds it. Looked up by uid in the store, once per change of either.
    property var followedDeployment: null

    // Durations of the slides, in milliseconds.
    readonly property int slideDuration: 250
    readonly property int swipeSettleDuration: 200

    function followShownDeployment() {
        followedDeployment = currentDestination.kind === "detail"
                             ? store.deployment(currentDestination.deployment.uid) : null
    }

    // Slides a page other than the list in from the right.
    function show(destination) {
        if (destination.kind === "detail")
            lastDetail = destination.deployment
        setOffset(viewWidth)
        currentDestination = destination
        isListPageShown = false
        animateOffset(0, slideDuration)
    }

    function openDetail(deployment, revealLog) {
        show(NavigationDestination.detail(deployment, revealLog))
    }

    // The list in front at once, nothing sliding.
    function returnToList() {
        currentDestination = NavigationDestination.list
        isListPageShown = true
        setOffset(0)
        isSwiping = false
    }

    // Where the page in front goes back to, once it has slid off. The stage draws one page over the
    // list, so a page behind another than the list takes the front at once.
    function land(destination) {
        if (destination.kind === "list") {
            returnToList()
        } else {
            currentDestination = destination
            setOffset(0)
            isSwiping = false
        }
    }

    // The page leaving keeps its deployment, for a swipe that reveals it again.
    function keepLastDetail() {
        if (currentDestination.kind === "detail")
            lastDetail = currentDestination.deployment
    }

    // A page asked for from outside (a notification): the deployment's page while the list has it,
    // else the list, since a page of a deployment no longer loaded would show stale facts.
    function takeNavigation() {
        const request = PopupNavigation.take()
        if (!request)
            return
        const deployment = store.deployment(request.uid)
        if (deployment !== null)
            openDetail(deployment, request.revealLog)
        else
            returnToList()
    }

    function toggleSettings() {
        if (onSettings)
            goBack()
        else
            show(NavigationDestination.settings)
    }

    function goBack() {
        const back = currentDestination.back || NavigationDestination.list
        keepLastDetail()
        animateOffset(viewWidth, slideDuration)
        // The destination keeps its value until the page has left the stage.
        later.after(slideDuration, () => land(back))
    }

    // deltaX is positive when the content is pushed to the right; phase as the swipe monitor's.
    function handlePageSwipe(deltaX, phase) {
        if (onList || swipeCompleted)
            return
        switch (phase) {
        case SwipeEventMonitor.Began:
            isSwiping = true
            swipeCompleted = false
            break
        case SwipeEventMonitor.Changed:
            isSwiping = true
            setOffset(Math.min(viewWidth, Math.max(0, swipeOffset + deltaX)))
            break
        case SwipeEventMonitor.Ended:
        case SwipeEventMonitor.Cancelled:
            // Past 35 % of the width; exactly 35 % snaps back.
            if (swipeOffset > viewWidth * 35 / 100) {
                swipeCompleted = true
                const back = currentDestination.back || NavigationDestination.list
                keepLastDetail()
                animateOffset(viewWidth, swipeSettleDuration)
                later.after(swipeSettleDuration, () => {
                    land(back)
                    swipeCompleted = false
                })
            } else {
                animateOffset(0, swipeSettleDuration)
                later.after(swipeSettleDuration, () => { isSwiping = false })
            }
            break
        }
    }

    // Without animation; stops one under way.
    function setOffset(value) {
        slide.stop()
        swipeOffset = value
    }

    function animateOffset(value, duration) {
        slide.stop()
        slide.from = swipeOffset
        slide.to = value
        slide.duration = duration
        slide.start()
    }

    objectName: "mainView"
    focus: true

    onCurrentDestinationChanged: followShownDeployment()

    Connections {
        target: root.store
        function onDeploymentsChanged() { root.followShownDeployment() }
    }

    Keys.onPressed: event => {
        // On the list, Escape is left to the popup, which closes.
        if (event.key === Qt.Key_Escape && !onList) {
            event.accepted = true
            goBack()
        }
    }

    NumberAnimation {
        id: slide

        target: root
        property: "swipeOffset"
        // Ease-out: a cubic Bézier from (0, 0) through (0, 0) and (0.58, 1) to (1, 1).
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }

    DelayedSteps {
        id: later
    }

    SwipeEventMonitor {
        id: swipeMonitor

        window: root.Window.window
        isOnListPage: root.isListPageShown
        onPageSwipe: (deltaX, phase) => root.handlePageSwipe(deltaX, phase)
        onRowSwipe: (deltaX, phase) => RowSwipeManager.handleRowSwipe(deltaX, phase)
    }

    Connections {
        target: PopupNavigation
        function onRequested() { root.takeNavigation() }
    }

    Component.onCompleted: {
        swipeMonitor.start()
        takeNavigation()
    }
    Component.onDestruction: swipeMonitor.stop()

    Rectangle {
        anchors.fill: parent
        color: Theme.pageBackground
    }

    HeaderView {
        id: header

        anchors { left: parent.left; right: parent.right; top: parent.top }
        store: root.store
        showSettings: root.onSettings
        onSettingsTapped: root.toggleSettings()
    }

    GeistDivider {
        id: headerDivider

        anchors { left: parent.left; right: parent.right; top: header.bottom }
    }

    Item {
        id: stage

        objectName: "stage"
        anchors { left: parent.left; right: parent.right; top: headerDivider.bottom; bottom: parent.bottom }
        clip: true

        // The list page. Under a page of the whole stage it slides the full width with it and takes
        // no input.
        Item {
            id: listPage

            objectName: "listPage"
            width: stage.width
            height: stage.height
            x: root.onWholeStage ? root.swipeOffset - root.viewWidth : 0
            // Not drawn, nor offered to a screen reader, once a page covers it whole.
            visible: !root.onWholeStage || root.swipeOffset > 0
            enabled: !root.onWholeStage

            TopBar {
                id: topBar

                objectName: "topBar"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                store: root.store
                progress: root.detailProgress
                deployment: root.shownDeployment
                onBack: root.goBack()
            }

            GeistDivider {
                id: topDivider

                anchors { left: parent.left; right: parent.right; top: topBar.bottom }
            }

            Item {
                id: listStage

                anchors { left: parent.left; right: parent.right; top: topDivider.bottom; bottom: parent.bottom }
                clip: true

                Item {
                    objectName: "listLayer"
                    width: listStage.width
                    height: listStage.height
                    x: root.onWholeStage ? 0 : root.listOffset
                    // Hidden while a page covers it whole.
                    visible: root.onList || root.onWholeStage || root.swipeOffset > 0

                    DeploymentListView {
                        anchors.fill: parent
                        // Up, Down and Return pick rows, while no page covers them.
                        focus: root.onList
                        store: root.store
                        onOpenDeployment: deployment => root.openDetail(deployment)
                    }
                }
            }
        }

        FrontPage {
            id: front

            objectName: "frontPage"
            x: root.swipeOffset
            y: root.onWholeStage ? 0 : listStage.y
            width: stage.width
            height: stage.height - y
            visible: !root.onList || root.isSwiping
            focus: !root.onList
            store: root.store
            destination: root.currentDestination
            lastDetail: root.lastDetail
            onBack: root.goBack()
            onNavigate: kind => root.show(NavigationDestination[kind])
        }
    }
}
