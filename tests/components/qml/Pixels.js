.pragma library

// Pixel reading over a grab of a whole test scene. grabImage() crops by an item's position in its
// parent, so the cases grab the scene at the window's origin and map each item into it.

function channels(c) {
    return [Math.round(c.r * 255), Math.round(c.g * 255), Math.round(c.b * 255), Math.round(c.a * 255)]
}

// The largest difference of one channel between two colours, on the 0..255 scale.
function distance(a, b) {
    const x = channels(a)
    const y = channels(b)
    let most = 0
    for (let i = 0; i < 4; ++i)
        most = Math.max(most, Math.abs(x[i] - y[i]))
    return most
}

function describe(c) {
    return "rgba(" + channels(c).join(", ") + ")"
}

// The colour at the point (x, y) of item.
function at(image, scene, item, x, y) {
    const p = item.mapToItem(scene, x, y)
    return image.pixel(Math.floor(p.x), Math.floor(p.y))
}

// The colours of the pixels of the rectangle (x, y, width, height) of item.
function region(image, scene, item, x, y, width, height) {
    const p = item.mapToItem(scene, x, y)
    const left = Math.max(0, Math.floor(p.x))
    const top = Math.max(0, Math.floor(p.y))
    const right = Math.min(image.width, Math.ceil(p.x + width))
    const bottom = Math.min(image.height, Math.ceil(p.y + height))
    const found = []
    for (let py = top; py < bottom; ++py) {
        for (let px = left; px < right; ++px)
            found.push(image.pixel(px, py))
    }
    return found
}

// Of colours, the one closest to target.
function closest(colours, target) {
    let best = null
    for (const c of colours) {
        if (best === null || distance(c, target) < distance(best, target))
            best = c
    }
    return best
}

// A colour blended over another with the given opacity, as the renderer composes it.
function over(top, opacity, bottom) {
    return Qt.rgba(top.r * opacity + bottom.r * (1 - opacity), top.g * opacity + bottom.g * (1 - opacity),
                   top.b * opacity + bottom.b * (1 - opacity), 1)
}

// Whether c is top over bottom at some opacity, within tolerance on each channel.
function isBlend(c, top, bottom, tolerance) {
    const x = channels(c)
    const t = channels(top)
    const b = channels(bottom)
    let widest = 0
    for (let i = 1; i < 3; ++i) {
        if (Math.abs(t[i] - b[i]) > Math.abs(t[widest] - b[widest]))
            widest = i
    }
    if (t[widest] === b[widest])
        return distance(c, top) <= tolerance
    const opacity = Math.min(1, Math.max(0, (x[widest] - b[widest]) / (t[widest] - b[widest])))
    return distance(c, over(top, opacity, bottom)) <= tolerance
}
