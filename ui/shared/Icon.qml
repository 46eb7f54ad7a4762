import QtQuick

// A line icon of the shared set, recoloured and stroke-weighted by the icon provider.
Image {
    property string name
    property color color: Theme.textPrimary
    property real stroke: 2
    property bool filled: false
    property int size: 24

    width: size
    height: size
    // sharp on scaled screens
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    source: name === "" ? "" : "image://icon/" + name + "?color=" + encodeURIComponent(color.toString())
                                + "&stroke=" + stroke + (filled ? "&fill=1" : "")
    Accessible.ignored: true
}
