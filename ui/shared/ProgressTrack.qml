import QtQuick

// A thin bar filled to `value` (0 to 1), growing over 0.5 s.
Rectangle {
    id: track
    property real value: 0
    property color fill: Theme.accent

    implicitHeight: 4
    radius: height / 2
    color: Theme.washHigh
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(track.value * 100) + "%"

    Rectangle {
        width: parent.width * Math.max(0, Math.min(1, track.value))
        height: parent.height
        radius: parent.radius
        color: track.fill
        Behavior on width { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
    }
}
