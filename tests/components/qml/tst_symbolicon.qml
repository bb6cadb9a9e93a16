import QtQuick
import QtTest
import com.quorvane.components
import "Pixels.js" as Pixels

// Every symbol the views may ask for draws a glyph of the icon font.
Rectangle {
    id: scene

    width: 80
    height: 80
    color: "#ffffff"

    Component {
        id: iconComponent
        SymbolIcon { x: 10; y: 10; size: 20; color: "#0000ff" }
    }

    TestCase {
        name: "SymbolIcon"
        when: windowShown

        function blueInk(image, icon) {
            let count = 0
            for (const p of Pixels.region(image, scene, icon, 0, 0, icon.width, icon.height)) {
                if (p.b > 0.8 && p.r < 0.5 && p.g < 0.5)
                    ++count
            }
            return count
        }

        function test_glyph_data() {
            const names = Theme.symbolNames()
            verify(names.length > 0)
            return names.map(name => ({ tag: name, name: name }))
        }

        function test_glyph(data) {
            const icon = createTemporaryObject(iconComponent, scene, { name: data.name })
            verify(icon.text.length > 0)
            compare(icon.font.pixelSize, 24)
            compare(icon.fontInfo.family, Theme.iconFont)
            verify(icon.width > 0 && icon.height > 0)
            verify(blueInk(grabImage(scene), icon) >= 4, "no glyph drawn")
        }

        function test_unknownNameDrawsNothing() {
            const icon = createTemporaryObject(iconComponent, scene, { name: "no.such.symbol" })
            compare(icon.text, "")
            compare(blueInk(grabImage(scene), icon), 0)
        }
    }
}
