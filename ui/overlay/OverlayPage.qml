import QtQuick

// The overlay window's page: a card on a transparent window.
Item {
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Qt.rgba(0.05, 0.07, 0.09, 0.85)

        Text {
            anchors.centerIn: parent
            text: "Mirvo"
            color: "#E6EDF3"
            font.pixelSize: 20
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
