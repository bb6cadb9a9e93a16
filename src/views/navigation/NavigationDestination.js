.pragma library

// The page in front: list, the detail page of one deployment, or settings.
// Values are plain objects { kind, deployment }; compare them with equal(), never with ===.

var list = Object.freeze({ kind: "list", deployment: null })
var settings = Object.freeze({ kind: "settings", deployment: null })

// revealLog: the page opens scrolled to the end of the build log, where a failure's error is.
function detail(deployment, revealLog) {
    return Object.freeze({ kind: "detail", deployment: deployment, revealLog: !!revealLog })
}

// Two details are the same page when their deployments have the same uid; nothing else counts.
function equal(a, b) {
    if (!a || !b || a.kind !== b.kind)
        return false
    if (a.kind !== "detail")
        return true
    return !!a.deployment && !!b.deployment && a.deployment.uid === b.deployment.uid
}
