"""The menu scene's profile, free-coins and daily-rewards parts: the avatar and flag panels, the
profile strip on the main menu, and the calendar (its own canvas, kept across scene loads).

The helpers of menugen.py (text, image, button, card, call, at) come in as `h`, so that this file
adds to the menu without a second copy of them."""

from gen.shapes import fill, obj, rect

AVATARS = 8   # AvatarPicture draws this many
FLAGS = 14    # FlagPicture draws this many
NAME_LIMIT = 24
MM = "/MainMenu"
C = "/Canvas"
DR = "/DailyRewards"

# One entry per day: coins, the drawn picture (RewardPicture) shown with it.
REWARDS = [(100, 0), (200, 1), (300, 2), (500, 1), (700, 3), (1000, 4), (2000, 5)]


def mm(h, op, arg=None):
    return [h.call(MM, "MainMenuScript_." + op, arg)]


def picture(kind, field, number):
    return obj("Picture", comps=[rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-14, -14]),
                                 {"type": kind, field: number, "raycastTarget": False}])


def choice(h, name, x, y, size, op, number, pic):
    """A picture button with a highlight frame round it (shown for the chosen one)."""
    return obj(name, comps=[h.at([0.5, 0.5], [0.5, 0.5], [x, y], size), {"type": "Image", "color": h.CARD_DARK},
                            {"type": "Button", "highlightedColor": "#F2F2F2", "pressedColor": "#C8C8C8",
                             "onClick": mm(h, op, number)}], children=[
        obj("HighLight", comps=[fill(), {"type": "Image", "color": h.GREEN, "raycastTarget": False}], shown=False),
        pic])


# --- the main menu's profile strip -------------------------------------------------------------------------

def menu_profile(h):
    """Name, avatar and flag on the menu, with the button that opens the avatar panel. It keeps
    inside the top left corner that the ad box of the exit dialog and the settings takes, so the
    box covers it whole instead of cutting it in two."""
    return obj("Profile", comps=[h.at([0, 1], [0, 1], [20, -20], [260, 130]),
                                 {"type": "Image", "color": "#0B1722C0", "raycastTarget": False}], children=[
        obj("Avatars", comps=[h.at([0, 1], [0, 1], [10, -10], [64, 64])], children=[
            obj(f"Avatar{i}", comps=[fill(), {"type": "AvatarPicture", "avatar": i, "raycastTarget": False}])
            for i in range(AVATARS)]),
        obj("Flags", comps=[h.at([0, 1], [0, 0.5], [86, -42], [54, 36])], children=[
            obj(f"Flag{i}", comps=[fill(), {"type": "FlagPicture", "flag": i, "raycastTarget": False}], shown=False)
            for i in range(FLAGS)]),
        h.button("Edit", "EDIT", h.at([1, 1], [1, 0.5], [-12, -42], [72, 44]), mm(h, "OnAvatarPnl_Open_"), h.SLATE, 18),
        # The name has the card's width below them: a full name of 24 characters takes two lines.
        h.text("Name", "Driver", rect([0, 0], [1, 0], [0.5, 0], [0, 4], [-24, 48]), 20, "#FFFFFF", "MiddleLeft",
               wrap=True),
    ])


def menu_buttons(h):
    """The free-coins and daily-rewards buttons of the main menu, bound."""
    return [
        h.button("FreeCoins", "FREE COINS", h.at([0, 0.5], [0, 0.5], [20, 40], [220, 70]), mm(h, "GetFreeCoins_1000_"),
                 h.AMBER, 24),
        h.button("DailyRewards", "DAILY REWARDS", h.at([0, 0.5], [0, 0.5], [20, -50], [220, 70]),
                 mm(h, "Activate_Daily_Rewards_", True), h.AMBER, 22),
    ]


# --- the avatar and flag panels ------------------------------------------------------------------------------

def avatar_panel(h):
    cell, gap = 96, 16
    avatars = []
    for i in range(AVATARS):
        row, col = divmod(i, 4)
        x = (col - 1.5) * (cell + gap)
        y = 40 - row * (cell + gap)
        avatars.append(choice(h, f"Avatar{i}", x, y, [cell, cell], "AvatarSelected_", i,
                              picture("AvatarPicture", "avatar", i)))
    field = obj("NameField", comps=[h.at([0.5, 0.5], [0.5, 0.5], [60, 170], [440, 56]),
                                    {"type": "Image", "color": "#FFFFFF"},
                                    {"type": "InputField", "characterLimit": NAME_LIMIT,
                                     "placeholder": "Type your name", "textComponent": f"{C}/AvatarPanel/Card/NameField/Text",
                                     "placeholderComponent": f"{C}/AvatarPanel/Card/NameField/Placeholder"}],
                children=[h.text("Text", "", rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-24, 0]), 28, h.INK, "MiddleLeft"),
                          h.text("Placeholder", "Type your name", rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-24, 0]),
                                 28, "#8A94A0", "MiddleLeft")])
    gender = [h.button(name, words, h.at([0.5, 0], [0.5, 0], [x, 108], [150, 52]), mm(h, "Gender_Buttons_", n),
                       h.SLATE, 22) for name, words, x, n in (("Male", "MALE", -85, 0), ("Female", "FEMALE", 85, 1))]
    panel = h.card("AvatarPanel", "YOUR PROFILE", h.GREEN, [760, 620], [
        h.text("NameCaption", "Name", h.at([0.5, 0.5], [0.5, 0.5], [-250, 170], [120, 56]), 28, h.INK, "MiddleLeft"),
        field,
        h.text("AvatarCaption", "Pick your driver", h.at([0.5, 0.5], [0.5, 0.5], [0, 110], [500, 36]), 24, h.INK),
    ] + avatars + gender + [
        h.button("Save", "SAVE", h.at([0.5, 0], [0.5, 0], [230, 24], [220, 70]), mm(h, "FinalDataSave_"), h.GREEN, 28,
                 keys=["Enter"]),
        h.button("Close", "CLOSE", h.at([0.5, 0], [0.5, 0], [0, 24], [180, 70]),
                 [h.call(f"{C}/AvatarPanel", "ShowHide.Hide")], h.SLATE, 24, keys=["Escape"]),
    ])
    panel["components"] = [{"type": "ShowHide"}]
    return panel


def flag_panel(h):
    w, hgt, gap = 114, 76, 16
    flags = []
    for i in range(FLAGS):
        row, col = divmod(i, 5)
        in_row = min(5, FLAGS - row * 5)
        x = (col - (in_row - 1) / 2) * (w + gap)
        y = 110 - row * (hgt + gap)
        flags.append(choice(h, f"Flag{i}", x, y, [w, hgt], "OnFlag_Selected_", i, picture("FlagPicture", "flag", i)))
    panel = h.card("FlagPanel", "CHOOSE YOUR FLAG", h.GREEN, [760, 520], flags + [
        h.button("Save", "SAVE", h.at([0.5, 0], [0.5, 0], [120, 24], [220, 70]), mm(h, "FinalDataSave_Flag_"), h.GREEN, 28,
                 keys=["Enter"]),
        h.button("Close", "CLOSE", h.at([0.5, 0], [0.5, 0], [-120, 24], [180, 70]),
                 [h.call(f"{C}/FlagPanel", "ShowHide.Hide")], h.SLATE, 24, keys=["Escape"]),
    ])
    panel["components"] = [{"type": "ShowHide"}]
    return panel


def menu_fields(h):
    """The main menu controller's profile, free-coins and daily-rewards references."""
    card = lambda p: f"{C}/{p}/Card"
    return {
        "AvatarPnl_": f"{C}/AvatarPanel",
        "AvatarSelectionButton_HighLight_": [f"{card('AvatarPanel')}/Avatar{i}/HighLight" for i in range(AVATARS)],
        "AvatarSelectionProfile_": [f"{C}/MainMenuPanel/Profile/Avatars/Avatar{i}" for i in range(AVATARS)],
        "FlagSelection_pnl_": f"{C}/FlagPanel",
        "FlagSelection_Button_HighLight_": [f"{card('FlagPanel')}/Flag{i}/HighLight" for i in range(FLAGS)],
        "FlagSelectionProfile_": [f"{C}/MainMenuPanel/Profile/Flags/Flag{i}" for i in range(FLAGS)],
        "GenderButtons_": [f"{card('AvatarPanel')}/Male", f"{card('AvatarPanel')}/Female"],
        "inputField": f"{card('AvatarPanel')}/NameField",
        "displayText": f"{C}/MainMenuPanel/Profile/Name",
        "DailyRewards_pnl_": f"{DR}/Window",
        "myButton": f"{C}/MainMenuPanel/FreeCoins",
    }


# --- the daily-rewards calendar ---------------------------------------------------------------------------------

def day_template(h):
    t = f"{DR}/DayTemplate"
    return obj("DayTemplate", shown=False, comps=[
        rect([0, 1], [0, 1], [0, 1], [0, 0], [600, 92]), {"type": "Image", "color": h.CARD_DARK},
        {"type": "DailyRewardUI", "showRewardName": True, "textDay": f"{t}/Day", "textReward": f"{t}/Amount",
         "imageRewardBackground": t, "imageReward": f"{t}/Picture", "colorClaim": "#BFE6C8",
         "ClaimStatus_txt_": f"{t}/Status"}], children=[
        h.text("Day", "Day 1", h.at([0, 0.5], [0, 0.5], [20, 0], [110, 60]), 28, h.INK, "MiddleLeft"),
        obj("Picture", comps=[h.at([0, 0.5], [0, 0.5], [140, 0], [72, 72]),
                              {"type": "RewardPicture", "picture": 0, "raycastTarget": False}]),
        h.text("Amount", "100", h.at([0, 0.5], [0, 0.5], [230, 0], [190, 60]), 28, h.INK, "MiddleLeft"),
        h.text("Status", "UNAVAILABLE", h.at([1, 0.5], [1, 0.5], [-16, 0], [170, 60]), 20, "#5A6675", "MiddleRight"),
    ])


def calendar_window(h):
    w = f"{DR}/Window/Card"
    debug = obj("Debug", comps=[h.at([1, 1], [1, 1], [-12, -90], [150, 250]),
                                {"type": "Image", "color": "#0B172240", "raycastTarget": False}], children=[
        h.button(name, words, h.at([0.5, 1], [0.5, 1], [0, -8 - 60 * i], [136, 50]), [], h.SLATE, 16)
        for i, (name, words) in enumerate((("AdvanceDay", "+1 DAY"), ("AdvanceHour", "+1 HOUR"),
                                            ("Reset", "RESET"), ("Reload", "RELOAD")))])
    reward_panel = obj("RewardPanel", shown=False, comps=[fill(), {"type": "Panel", "color": "#050B12CC", "modal": True}], children=[
        obj("Box", comps=[h.at([0.5, 0.5], [0.5, 0.5], [0, 0], [420, 320]), {"type": "Image", "color": h.CARD}],
            children=[
                obj("Picture", comps=[h.at([0.5, 1], [0.5, 1], [0, -24], [120, 120]),
                                      {"type": "RewardPicture", "picture": 0, "raycastTarget": False}]),
                h.text("Text", "You got 100 coins!", h.at([0.5, 0.5], [0.5, 0.5], [0, -20], [380, 50]), 30, h.INK),
                h.button("OK", "GREAT!", h.at([0.5, 0], [0.5, 0], [0, 20], [200, 64]), [], h.GREEN, 26,
                         keys=["Enter"]),
            ])])
    body = [
        obj("List", comps=[h.at([0.5, 1], [0.5, 1], [-60, -96], [620, 300]), {"type": "Image", "color": "#FFFFFF"},
                           {"type": "ScrollView", "content": f"{w}/List/Days", "verticalNormalizedPosition": 1.0}],
            children=[obj("Days", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 0]),
                                         {"type": "ListLayout", "spacing": 8, "padding": [10, 10, 10, 10],
                                          "fitContent": True}])]),
        h.text("TimeDue", "", h.at([0.5, 0], [0.5, 0], [-60, 104], [620, 40]), 24, h.INK),
        h.button("Claim", "CLAIM", h.at([0.5, 0], [0.5, 0], [-60, 24], [240, 70]), [], h.GREEN, 30, shown=False),
        h.button("Close", "CLOSE", h.at([0.5, 0], [0.5, 0], [-60, 24], [240, 70]), [], h.SLATE, 26, shown=False),
        h.button("X", "X", h.at([1, 1], [1, 1], [-12, -12], [56, 56]), [], h.RED, 26, keys=["Escape"]),
        debug,
        reward_panel,
    ]
    window = h.card("Window", "DAILY REWARDS", h.AMBER, [840, 600], body)
    return window


def calendar(h):
    """The calendar's own object: a canvas over the menu's, kept across scene loads."""
    w = f"{DR}/Window/Card"
    rewards = [{"unit": "coins", "reward": amount, "sprite": pic} for amount, pic in REWARDS]
    return obj("DailyRewards", comps=[
        {"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "Expand", "sortOrder": 5},
        {"type": "DailyRewards", "rewards": rewards, "keepOpen": True},
        {"type": "DailyRewardsInterface", "canvas": f"{DR}/Window", "dailyRewardTemplate": f"{DR}/DayTemplate",
         "isDebug": True, "panelDebug": f"{w}/Debug", "buttonAdvanceDay": f"{w}/Debug/AdvanceDay",
         "buttonAdvanceHour": f"{w}/Debug/AdvanceHour", "buttonReset": f"{w}/Debug/Reset",
         "buttonReloadScene": f"{w}/Debug/Reload", "panelReward": f"{w}/RewardPanel",
         "textReward_": f"{w}/RewardPanel/Box/Text", "buttonCloseReward": f"{w}/RewardPanel/Box/OK",
         "imageReward": f"{w}/RewardPanel/Box/Picture", "buttonClaim": f"{w}/Claim", "buttonClose": f"{w}/Close",
         "buttonCloseWindow": f"{w}/X", "textTimeDue": f"{w}/TimeDue", "dailyRewardsGroup": f"{w}/List/Days",
         "scrollRect": f"{w}/List", "mainmenu_": MM},
        {"type": "IntegrationDailyRewards"}], children=[day_template(h), calendar_window(h)])
