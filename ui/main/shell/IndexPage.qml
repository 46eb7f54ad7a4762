import QtQuick

// The main window's page. The shell with its screens replaces this start view.
Rectangle {
    color: "#0D1117"

    Text {
        anchors.centerIn: parent
        text: "Mirvo"
        color: "#E6EDF3"
        font.pixelSize: 32
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
