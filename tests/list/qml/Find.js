.pragma library

// The first item under root (root included) whose text is text, or null.
function byText(root, text) {
    if (root.text === text)
        return root
    for (let i = 0; i < root.children.length; ++i) {
        const found = byText(root.children[i], text)
        if (found)
            return found
    }
    return null
}

// The list's delegate of a uid, or null while none is built.
function row(view, uid) {
    const content = view.listView.contentItem
    for (let i = 0; i < content.children.length; ++i) {
        if (content.children[i].objectName === "row_" + uid)
            return content.children[i]
    }
    return null
}

// The named item under root, or null.
function named(root, name) {
    if (root.objectName === name)
        return root
    for (let i = 0; i < root.children.length; ++i) {
        const found = named(root.children[i], name)
        if (found)
            return found
    }
    return null
}
