"""The bus radio: its button in the driving controls (a channel icon and NEXT), and the radio
itself on an object of its own, so the music plays on while the controls are hidden at a stop."""
from gen.interface import child
from gen.shapes import fill, obj, rect

SONGS = ["audio:radio-1", "audio:radio-2", "audio:radio-3", "audio:radio-4"]
ICONS = ["sprite:channel-1", "sprite:channel-2", "sprite:channel-3", "sprite:channel-4"]
BUTTON = "/Canvas/AllControlls/Radio"


def radio_object():
    return obj("Radio", comps=[
        {"type": "AudioSource", "volume": 0.7, "loop": True, "group": "Music"},
        {"type": "RadioSystem", "audioSource": "/Radio", "channelChange_Cnl_img_": ICONS,
         "channelChangeSounds": "audio:radio-noise", "songs": SONGS, "nextButton": BUTTON,
         "RadioIcon_": f"{BUTTON}/Icon"}])


def with_radio(canvas_obj):
    """The radio button above the horn, clear of the pedals and of the steering at every width."""
    controls = child(canvas_obj, "AllControlls")
    controls["children"].append(obj("Radio", comps=[
        rect([1, 0], [1, 0], [1, 0], [-290, 112], [130, 60]), {"type": "Image", "color": "#37474F"},
        {"type": "Button", "onClick": [{"target": "/Radio", "call": "RadioSystem.OnNextButtonClick"}]},
        {"type": "KeyShortcut", "key": "M"}], children=[
        obj("Icon", comps=[rect([0, 0.5], [0, 0.5], [0, 0.5], [8, 0], [44, 44]),
                           {"type": "Image", "sprite": ICONS[0], "raycastTarget": False}]),
        obj("Label", comps=[rect([0, 0], [1, 1], [0.5, 0.5], [26, 0], [-56, 0]),
                            {"type": "Label", "text": "NEXT", "fontSize": 20, "color": "#FFFFFF",
                             "raycastTarget": False}])]))
    return canvas_obj
