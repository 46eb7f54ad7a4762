import QtQuick
import Mirvo.Store

// The main window's page: waits for the store, then shows the app. The shell with its
// screens replaces the ready view.
Rectangle {
    id: root
    color: "#0D1117"

    DatabaseGate {
        id: gate
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 80
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: gate.error !== "" ? "Database error: " + gate.error : gate.ready ? "Mirvo" : "Loading…"
        color: gate.error !== "" ? "#F85149" : "#E6EDF3"
        font.pixelSize: gate.error !== "" ? 16 : 32
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
