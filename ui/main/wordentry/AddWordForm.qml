import QtQuick
// stub until the form lands
Item {
    property var settings
    property var words
    signal added(string english, string translation)
    implicitHeight: 60
}
