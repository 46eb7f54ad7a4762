import QtQuick

// The loading spinner: a 24 px ring whose top quarter is the accent, one turn in 0.7 s.
Item {
    id: spinner
    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.Animation
    Accessible.name: "Loading"

    Canvas {
        id: ring
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            const r = width / 2 - 1.25
            ctx.reset()
            ctx.lineWidth = 2.5
            ctx.strokeStyle = Theme.border
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = Theme.accent
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, -0.75 * Math.PI, -0.25 * Math.PI)
            ctx.stroke()
        }
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 700
            loops: Animation.Infinite
            // Only while it can be seen: a hidden one would still wake the app every frame.
            running: spinner.visible && spinner.Window.visibility !== Window.Hidden
        }
    }
}
