"""The settings screens, for the menu scene and every gameplay scene: a card with five pages
(sound, graphics, controls, privacy, keys) switched by tabs, and the pause panel's quick settings (the two
volumes and the control scheme).

    panel, fields = settings_card("/Canvas", "/MainMenu", "MainMenuScript_", save=..., close=...)
    controller.update(fields)        # SoundSlider, MusicSlider, the faces and the scheme markers

A gameplay scene takes all of it through with_level_settings(canvas, controller_fields): the
card behind a SETTINGS button of the pause panel, and the pause panel's own block.
"""
from gen.shapes import fill, obj, rect

INK, CARD, CARD_DARK, GREEN, AMBER, SLATE, GREY = "#243447", "#F7F4EC", "#ECE6D8", "#2FA84F", "#D08A1E", "#37474F", "#8A8F96"
CARD_SIZE = [660, 470]  # clear of the 300 x 250 banners in the top corners that show with it


def at(anchor, pivot, pos, size):
    return rect(anchor, anchor, pivot, pos, size)


def call(target, op, arg=None):
    c = {"target": target, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


def text(name, words, r, size=26, color=INK, align="MiddleCenter"):
    return obj(name, comps=[r, {"type": "Label", "text": words, "fontSize": size, "color": color, "alignment": align,
                                "wrap": False, "raycastTarget": False}])


def image(name, r, color, shown=None):
    o = obj(name, comps=[r, {"type": "Image", "color": color, "raycastTarget": False}])
    if shown is not None:
        o["shown"] = shown
    return o


def button(name, words, r, calls, color=GREEN, size=24, shown=None, keys=()):
    comps = [r, {"type": "Image", "color": color},
             {"type": "Button", "highlightedColor": "#F2F2F2", "pressedColor": "#C8C8C8", "onClick": calls}]
    comps += [{"type": "KeyShortcut", "key": k} for k in keys]
    o = obj(name, comps=comps, children=[
        image("Lip", rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 6]), "#00000040"),
        text("Label", words, rect([0, 0], [1, 1], [0.5, 0.5], [0, 2], [-12, -6]), size, "#FFFFFF")])
    if shown is not None:
        o["shown"] = shown
    return o


def slider(name, path, r, calls, value=1.0):
    """A 0..1 volume slider: a dark track, an amber fill up to the value and a round-ish handle."""
    return obj(name, comps=[r, {"type": "Image", "color": "#C9C2B2"}, {
        "type": "Slider", "minValue": 0, "maxValue": 1, "value": value, "fillRect": f"{path}/Fill",
        "handleRect": f"{path}/Handle", "onValueChanged": calls}], children=[
        image("Fill", fill(), AMBER),
        image("Handle", at([0, 0.5], [0.5, 0.5], [0, 0], [30, 46]), SLATE)])


def switch(name, path, target, op):
    """The two faces of an on/off button: ON shown while on (a press turns it off), OFF while off."""
    return obj(name, comps=[at([0, 0.5], [0, 0.5], [500, 0], [130, 56])], children=[
        button("On", "ON", fill(), [call(target, op, False)], GREEN, 24),
        button("Off", "OFF", fill(), [call(target, op, True)], GREY, 24, shown=False)])


def volume_row(name, caption, path, y, target, ctype, update, activate):
    return obj(name, comps=[rect([0, 1], [1, 1], [0.5, 1], [0, y], [0, 64])], children=[
        text("Caption", caption, at([0, 0.5], [0, 0.5], [30, 0], [150, 50]), 26, INK, "MiddleLeft"),
        slider("Slider", f"{path}/Slider", at([0, 0.5], [0, 0.5], [190, 0], [280, 34]),
               [call(target, f"{ctype}.{update}")]),
        switch("Switch", f"{path}/Switch", target, f"{ctype}.{activate}"),
    ])


def choice(name, words, x, width, calls, marker_shown=False):
    """A choice button with the marker behind it that says it is the one in force."""
    return [image(f"{name}Marker", at([0.5, 0.5], [0.5, 0.5], [x, 0], [width + 16, 84]), AMBER, shown=marker_shown),
            button(name, words, at([0.5, 0.5], [0.5, 0.5], [x, 0], [width, 68]), calls, SLATE, 24)]


def pages(path, target, ctype):
    """The three pages; PATH is the Pages object's path."""
    sound = obj("Sound", comps=[fill()], children=[
        volume_row("Effects", "EFFECTS", f"{path}/Sound/Effects", -20, target, ctype, "UpdateSound", "ActivateSound_"),
        volume_row("Music", "MUSIC", f"{path}/Sound/Music", -100, target, ctype, "UpdateMusic", "ActivateMusic_"),
        text("Note", "Off keeps the volume for when you turn it on again.",
             rect([0, 0], [1, 0], [0.5, 0], [0, 10], [-40, 40]), 20, "#5A6675")])
    quality = lambda q: [call(target, f"{ctype}.SelectGraphics_", q)]
    graphics = obj("Graphics", comps=[fill(), {"type": "QualityMarkers", "markers": [
        f"{path}/Graphics/Choices/LowMarker", f"{path}/Graphics/Choices/MediumMarker",
        f"{path}/Graphics/Choices/HighMarker", f"{path}/Graphics/Ultra"]}], shown=False, children=[
        obj("Choices", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -30], [0, 90])],
            children=choice("Low", "LOW", -200, 180, quality(0)) + choice("Medium", "MEDIUM", 0, 180, quality(1))
            + choice("High", "HIGH", 200, 180, quality(2))),
        text("Ultra", "ULTRA: the best this device can do", rect([0, 1], [1, 1], [0.5, 1], [0, -130], [-40, 36]), 22,
             AMBER),
        text("Note", "Your choice is kept; until you choose, the game picks for this device.",
             rect([0, 0], [1, 0], [0.5, 0], [0, 10], [-40, 40]), 20, "#5A6675")])
    scheme = lambda i: [call(target, f"{ctype}.GameControls", i)]
    controls = obj("Controls", comps=[fill()], shown=False, children=[
        text("Caption", "Steer with", rect([0, 1], [1, 1], [0.5, 1], [0, -10], [-40, 40]), 26, INK),
        obj("Choices", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -60], [0, 90])], children=
            [image("TouchControl", at([0.5, 0.5], [0.5, 0.5], [-130, 0], [256, 84]), AMBER, shown=False),
             button("Buttons", "< >  BUTTONS", at([0.5, 0.5], [0.5, 0.5], [-130, 0], [240, 68]), scheme(0), SLATE, 24),
             image("SteeringControl", at([0.5, 0.5], [0.5, 0.5], [130, 0], [256, 84]), AMBER, shown=False),
             button("Wheel", "WHEEL", at([0.5, 0.5], [0.5, 0.5], [130, 0], [240, 68]), scheme(1), SLATE, 24)]),
        text("Note", "The on-screen controls in every level follow this choice.",
             rect([0, 0], [1, 0], [0.5, 0], [0, 10], [-40, 40]), 20, "#5A6675")])
    return [sound, graphics, controls, privacy_page(f"{path}/Privacy"), keys_page(f"{path}/Keys"),
            access_page(f"{path}/Access")]


# The player's actions in the order the bindings list them, with their short names on the page.
ACTIONS = ["Throttle", "Brake", "Steer left", "Steer right", "Handbrake", "Engine", "Horn", "Camera",
           "Indicator L", "Indicator R", "Reset", "Pause"]


def keys_page(path):
    """Every action with its key and its pad button, in two columns; a press on either waits for
    the next key or button (KeysPage)."""
    kp = lambda op, arg=None: [call(path, f"KeysPage.{op}", arg)]
    rows_per_column = (len(ACTIONS) + 1) // 2
    columns = []
    for c in range(2):
        rows = []
        for r in range(rows_per_column):
            i = c * rows_per_column + r
            if i >= len(ACTIONS):
                break
            rows.append(obj(f"Row{i}", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -2 - 30 * r], [0, 28])], children=[
                text("Name", ACTIONS[i], at([0, 0.5], [0, 0.5], [0, 0], [100, 26]), 16, INK, "MiddleLeft"),
                button("Key", "", at([0, 0.5], [0, 0.5], [102, 0], [90, 26]), kp("RebindKey", i), SLATE, 15),
                button("Pad", "", at([0, 0.5], [0, 0.5], [196, 0], [108, 26]), kp("RebindPad", i), "#5D6D7E", 15)]))
        columns.append(obj(f"Column{c}", comps=[rect([c * 0.5, 0], [c * 0.5 + 0.5, 1], [0, 1], [10 + 6 * c, 0],
                                                      [-22, 0])], children=rows))
    row_of = lambda i: f"{path}/Column{i // rows_per_column}/Row{i}"
    return obj("Keys", comps=[fill(), {
        "type": "KeysPage", "KeyLabels": [f"{row_of(i)}/Key/Label" for i in range(len(ACTIONS))],
        "PadLabels": [f"{row_of(i)}/Pad/Label" for i in range(len(ACTIONS))], "StatusText": f"{path}/Status"}],
        shown=False, children=columns + [
            text("Status", "Press a key or a pad button to change it.", rect([0, 0], [1, 0], [0, 0], [10, 2],
                                                                               [-200, 30]), 16, "#5A6675", "MiddleLeft"),
            button("Reset", "DEFAULTS", at([1, 0], [1, 0], [-8, 2], [160, 32]), kp("ResetDefaults"), AMBER, 18)])


def access_page(path):
    """The size of everything on screen (0.75..1.5, at once) and assisted driving on or off."""
    size = slider("Slider", f"{path}/Size/Slider", at([0, 0.5], [0, 0.5], [190, 0], [280, 34]),
                  [call(path, "AccessPage.UpdateUiScale")], value=1.0)
    size["components"][2].update({"minValue": 0.75, "maxValue": 1.5})
    return obj("Access", comps=[fill(), {"type": "AccessPage", "UiScaleSlider": f"{path}/Size/Slider",
                                         "UiScaleText": f"{path}/Size/Value", "AssistOn": f"{path}/Assist/Switch/On",
                                         "AssistOff": f"{path}/Assist/Switch/Off"}], shown=False, children=[
        obj("Size", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -20], [0, 64])], children=[
            text("Caption", "UI SIZE", at([0, 0.5], [0, 0.5], [30, 0], [150, 50]), 26, INK, "MiddleLeft"),
            size,
            text("Value", "100 %", at([0, 0.5], [0, 0.5], [500, 0], [130, 50]), 26, INK)]),
        obj("Assist", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -100], [0, 64])], children=[
            text("Caption", "ASSIST", at([0, 0.5], [0, 0.5], [30, 0], [150, 50]), 26, INK, "MiddleLeft"),
            text("What", "The bus drives, you steer", at([0, 0.5], [0, 0.5], [190, 0], [290, 50]), 20, "#5A6675",
                 "MiddleLeft"),
            switch("Switch", f"{path}/Assist/Switch", path, "AccessPage.ActivateAssist_")]),
        text("Note", "Assisted driving keeps a steady speed and stops at the stops.",
             rect([0, 0], [1, 0], [0.5, 0], [0, 10], [-40, 40]), 20, "#5A6675")])


def privacy_page(path):
    """Event recording allowed or not, the data folder, deleting the recorded events, the policy."""
    pp = lambda op: [call(path, f"PrivacyPage.{op}")]
    return obj("Privacy", comps=[fill(), {"type": "PrivacyPage", "AllowedMarker": f"{path}/Choices/AllowMarker",
                                          "RefusedMarker": f"{path}/Choices/RefuseMarker",
                                          "FolderText": f"{path}/Folder", "StatusText": f"{path}/Status"}],
               shown=False, children=[
        text("Caption", "Record the game's events in events.jsonl?", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [-40, 28]),
             22, INK),
        obj("Choices", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -28], [0, 84])],
            children=choice("Allow", "RECORD", -130, 220, pp("AllowEvents"))
            + choice("Refuse", "DON'T RECORD", 130, 220, pp("RefuseEvents"))),
        text("Folder", "", rect([0, 1], [1, 1], [0.5, 1], [0, -114], [-40, 24]), 18, INK),
        obj("Actions", comps=[rect([0, 0], [1, 0], [0.5, 0], [0, 28], [0, 52])], children=[
            button("OpenFolder", "OPEN FOLDER", at([0.5, 0.5], [0.5, 0.5], [-205, 0], [190, 50]), pp("OpenDataFolder"),
                   SLATE, 18),
            button("DeleteEvents", "DELETE EVENTS", at([0.5, 0.5], [0.5, 0.5], [0, 0], [190, 50]), pp("DeleteEvents"),
                   "#A0392B", 18),
            button("Policy", "PRIVACY POLICY", at([0.5, 0.5], [0.5, 0.5], [205, 0], [190, 50]), pp("OpenPolicy"),
                   SLATE, 18)]),
        text("Status", "", rect([0, 0], [1, 0], [0.5, 0], [0, 0], [-40, 26]), 18, "#5A6675")])


def settings_card(parent, target, ctype, save, close=None, header=SLATE):
    """The settings panel under PARENT (a canvas path), bound to the controller TARGET of type
    CTYPE. SAVE: the calls of the save button; CLOSE: those of a close-without-saving button, if
    the screen has one. Returns the panel and the controller's settings fields."""
    P = f"{parent}/SettingsPanel"
    C = f"{P}/Card"
    G = f"{C}/Pages"
    names = ["Sound", "Graphics", "Controls", "Privacy", "Keys", "Access"]
    # The tabs share the card's width; their words shrink with them.
    tab_w = min(140, (CARD_SIZE[0] - 40 - 12 * (len(names) - 1)) // len(names))
    tab_font = min(22, tab_w // 6)
    tab_x = lambda i: (i - (len(names) - 1) / 2) * (tab_w + 12)
    tabs = obj("Tabs", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -80], [0, 60])], children=[
        button(f"{n}Tab", n.upper(), at([0.5, 0.5], [0.5, 0.5], [tab_x(i), 0], [tab_w, 52]),
               [call(G, "SettingsPnlHandler.SelectPnl_", i)], "#5D6D7E", tab_font) for i, n in enumerate(names)])
    page_list = pages(G, target, ctype)
    # Each page underlines its own tab.
    for i, page in enumerate(page_list):
        page["children"].insert(0, image("TabMark", at([0.5, 1], [0.5, 0], [tab_x(i), 4], [tab_w, 6]),
                                         AMBER))
    # Escape saves where there is nothing else to close with; in the menu it is the back key,
    # which opens the exit dialog, so CLOSE leaves it alone.
    if close:
        buttons = [button("Save", "SAVE", at([0.5, 0], [1, 0], [-12, 22], [200, 64]), save, GREEN, 26, keys=["Enter"]),
                   button("Close", "CLOSE", at([0.5, 0], [0, 0], [12, 22], [200, 64]), close, SLATE, 26)]
    else:
        buttons = [button("Save", "SAVE", at([0.5, 0], [0.5, 0], [0, 22], [200, 64]), save, GREEN, 26,
                          keys=["Enter", "Escape"])]
    card = obj("Card", comps=[at([0.5, 0.5], [0.5, 0.5], [0, 0], CARD_SIZE), {"type": "Image", "color": CARD}], children=[
        obj("Header", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 70]),
                             {"type": "Image", "color": header, "raycastTarget": False}],
            children=[text("Title", "SETTINGS", fill(), 34, "#FFFFFF")]),
        tabs,
        obj("Pages", comps=[rect([0, 0], [1, 1], [0.5, 1], [0, -150], [0, -250]), {
            "type": "SettingsPnlHandler", "PnlButtons_": [f"{G}/{n}" for n in names],
            "SettingsBtn_": [f"{C}/Tabs/{n}Tab" for n in names]}], children=page_list),
    ] + buttons)
    # The card stays clear of the banners in the top corners: it grows with the UI scale only on a
    # screen with room to spare round it.
    panel = obj("SettingsPanel", shown=False, comps=[fill(), {"type": "Panel", "color": "#050B1299", "modal": True},
                                                      {"type": "ShowHide"},
                                                      {"type": "LayoutRoom", "minimumSize": [1280, 720]}], children=[
        image("Shadow", at([0.5, 0.5], [0.5, 0.5], [0, -4], CARD_SIZE), "#00000066"), card])
    fields = {
        "SettingsPanel": P,
        "SoundSlider": f"{G}/Sound/Effects/Slider", "MusicSlider": f"{G}/Sound/Music/Slider",
        "SoundButtonOn": f"{G}/Sound/Effects/Switch/On", "SoundButtonOff": f"{G}/Sound/Effects/Switch/Off",
        "MusicButtonOn": f"{G}/Sound/Music/Switch/On", "MusicButtonOff": f"{G}/Sound/Music/Switch/Off",
        "TouchControl": f"{G}/Controls/Choices/TouchControl", "SteeringControl": f"{G}/Controls/Choices/SteeringControl",
    }
    return panel, fields


# --- gameplay scenes -----------------------------------------------------------------------------

GP = "/GamePlay"


def music_player():
    """The level's music source, heard through the music volume; the settings pause it."""
    return obj("Music", comps=[{"type": "AudioSource", "loop": True, "group": "Music"}])


def pause_block(dialog):
    """The pause panel's quick settings, bottom left, below the banners of its top corners: the
    two volumes and the scheme, each change saved at once (PausePnlSettings)."""
    B = f"{dialog}/QuickSettings"
    ps = lambda op, arg=None: [call(B, f"PausePnlSettings.{op}", arg)]
    row = lambda name, caption, y, op: obj(name, comps=[rect([0, 1], [1, 1], [0.5, 1], [0, y], [0, 56])], children=[
        text("Caption", caption, at([0, 0.5], [0, 0.5], [20, 0], [120, 44]), 24, "#FFFFFF", "MiddleLeft"),
        slider("Slider", f"{B}/{name}/Slider", at([0, 0.5], [0, 0.5], [150, 0], [240, 30]), ps(op))])
    block = obj("QuickSettings", comps=[
        at([0, 0.5], [0, 1], [30, 90], [420, 330]), {"type": "Panel", "color": "#1E2A38E6"},
        {"type": "AudioSource"},
        {"type": "PausePnlSettings", "SoundSlider": f"{B}/Effects/Slider", "MusicSlider": f"{B}/Music/Slider",
         "ButtonsSound": GP, "MusicSound": f"{GP}/Music", "Click": "audio:click",
         "TouchControl": f"{B}/Scheme/TouchControl", "SteeringControl": f"{B}/Scheme/SteeringControl"}], children=[
        text("Title", "SOUND AND CONTROLS", rect([0, 1], [1, 1], [0.5, 1], [0, -8], [-20, 40]), 24, "#FFE066"),
        row("Effects", "EFFECTS", -56, "UpdateSound"),
        row("Music", "MUSIC", -116, "UpdateMusic"),
        obj("Scheme", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, -190], [0, 90])], children=[
            text("Caption", "Steer with", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [-20, 30]), 22, "#C0D0E0"),
            image("TouchControl", at([0.5, 0], [0.5, 0], [-100, 0], [186, 64]), AMBER, shown=False),
            button("Buttons", "BUTTONS", at([0.5, 0], [0.5, 0], [-100, 6], [170, 52]), ps("GameControls", 0), SLATE, 22),
            image("SteeringControl", at([0.5, 0], [0.5, 0], [100, 0], [186, 64]), AMBER, shown=False),
            button("Wheel", "WHEEL", at([0.5, 0], [0.5, 0], [100, 6], [170, 52]), ps("GameControls", 1), SLATE, 22)]),
    ])
    return block


def with_level_settings(canvas_obj):
    """Puts the settings card (over everything else of the canvas) and the pause panel's quick
    settings and SETTINGS button into a gameplay canvas. Returns the level controller's settings
    fields, for its GamePlayScript_ component."""
    C = "/Canvas"
    panel, fields = settings_card(C, GP, "GamePlayScript_", save=[
        call(GP, "GamePlayScript_.SettingSave"), call(f"{C}/SettingsPanel", "ShowHide.Hide")])
    kids = canvas_obj["children"]
    dialog = next(ch for ch in kids if ch["name"] == "pauseDialog")
    # With the quick settings beside its buttons the pause panel fills a reference screen.
    dialog["components"].append({"type": "LayoutRoom", "minimumSize": [1280, 720]})
    dialog["children"] += [
        button("Settings", "SETTINGS", at([0.5, 0.5], [0.5, 0.5], [0, -220], [300, 70]),
               [call(f"{C}/SettingsPanel", "ShowHide.Show")], "#5D6D7E", 28),
        pause_block(f"{C}/pauseDialog")]
    kids.append(panel)
    del fields["SettingsPanel"]  # the level controller has no such field: the panel closes itself
    fields.update({"ButtonsSound": GP, "MusicSound": f"{GP}/Music"})
    return fields
