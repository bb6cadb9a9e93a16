.pragma library

// The pages the main view shows in front: the list, the detail page of one deployment, or
// settings. Values are plain objects; compare them with equal(), never with ===.
//
// A page other than the list says
//  - back: the destination that "back" (the back bar, Escape, a swipe) returns to;
//  - wholeStage: it slides over the whole stage under the header and pushes the list page, top bar
//    and all, along with it. Otherwise it slides over the list below the top bar, whose back bar
//    names the shown deployment, and the list gives way by a third.
// FrontPage holds the page made for each kind.

var list = Object.freeze({ kind: "list", deployment: null, back: null, wholeStage: false })
var settings = Object.freeze({ kind: "settings", deployment: null, back: list, wholeStage: true })

// revealLog: the page opens scrolled to the end of the build log, where a failure's error is.
function detail(deployment, revealLog) {
    return Object.freeze({ kind: "detail", deployment: deployment, revealLog: !!revealLog, back: list,
                           wholeStage: false })
}

// Two details are the same page when their deployments have the same uid; nothing else counts.
function equal(a, b) {
    if (!a || !b || a.kind !== b.kind)
        return false
    if (a.kind !== "detail")
        return true
    return !!a.deployment && !!b.deployment && a.deployment.uid === b.deployment.uid
}
