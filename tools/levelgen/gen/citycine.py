"""The city's cinematics: each level's opening (a camera sweeping from the pick-up stop back to
the bus, with the street coming to life) and the short scenes of the cinematic points, each with
its own camera and actors, its end signal bound to the handler that releases the bus."""
import math

from gen.shapes import obj, part, r3


def look(frm, to):
    """Euler degrees that turn the forward axis from `frm` towards `to`, no roll."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    return [round(math.degrees(math.atan2(-dy, math.hypot(dx, dz))), 2), round(math.degrees(math.atan2(dx, dz)), 2), 0]


def key(t, frm, to):
    """A camera key: where it is at time t, and what it looks at."""
    return t, frm, to


def camera():
    return obj("Cam", comps=[{"type": "Camera", "fieldOfView": 55, "depth": 10, "farClip": 900}])


def track(path, prop, keys, smooth=False):
    t = {"object": path, "property": prop, "keys": [{"time": k, "value": r3(v)} for k, v in keys]}
    if smooth:
        t["smooth"] = True
    return t


def timeline(scene_path, length, cam_keys, actors, toggles, on_end):
    """The scene's timeline: the camera's flight (a smooth path, turned to look where each key
    says) and every actor's track, played when the scene is shown, its end bound."""
    cam = f"{scene_path}/Cam"
    tracks = [track(cam, "position", [(t, frm) for t, frm, _ in cam_keys], smooth=True),
              track(cam, "rotation", [(t, look(frm, to)) for t, frm, to in cam_keys])]
    tracks += [track(f"{scene_path}/{path}", prop, keys) for path, prop, keys in actors]
    return {"type": "Timeline", "length": length, "tracks": tracks, "toggles": toggles, "onEnd": on_end}


def moving(name, keys, children, prop="position", tracks=None, under=""):
    """An actor that the scene's timeline moves along `keys` (its track goes into `tracks`)."""
    if tracks is not None:
        tracks.append((under + name, prop, keys))
    return obj(name, keys[0][1] if prop == "position" else None, children=children)


def person(color="#D9483B", legs="#2E3A59"):
    return [part("Body", "Capsule", (0, 1.15, 0), (0.46, 0.75, 0.3), color),
            part("Legs", "Capsule", (0, 0.45, 0), (0.34, 0.9, 0.3), legs),
            part("Head", "Sphere", (0, 1.58, 0), (0.26, 0.26, 0.26), "#E0AC69")]


def car_body(color, length=4.4):
    return [part("Body", "Box", (0, 0.75, 0), (1.82, 0.72, length), color),
            part("Cabin", "Box", (0, 1.35, -0.2), (1.7, 0.6, length * 0.55), "#2B4C6F")]


def world(local, pose):
    """A point given beside the way (x right, z ahead, from the pose) in world space."""
    x, z, h = pose
    r = math.radians(h)
    lx, ly, lz = local
    return (x + math.cos(r) * lx + math.sin(r) * lz, ly, z - math.sin(r) * lx + math.cos(r) * lz)


def opening(path, way, pick_d, opts):
    """From high over the pick-up stop, down the street and round to behind the waiting bus."""
    length = opts.get("length", 6.0)
    pick = way.at(pick_d)
    start = way.at(0.0)
    stop = world((4.0, 1.5, 0.0), pick)
    keys = [key(0.0, world((-30.0, 38.0, -40.0), pick), stop),
            key(length * 0.45, world((-12.0, 9.0, 22.0), pick), stop),
            key(length * 0.75, world((14.0, 14.0, -30.0), start), world((0, 1.5, 6.0), start)),
            key(length, world((0.0, 5.5, -17.0), start), world((0, 2.0, 8.0), start))]
    moves = []
    actors = [
        moving("Waver", [(0, world((4.0, 0.15, 2.0), pick)), (length * 0.5, world((4.0, 0.45, 2.0), pick)),
                         (length, world((4.0, 0.15, 2.0), pick))], person("#F2B705"), tracks=moves),
        moving("Passing", [(0, world((-7.0, 0.0, 60.0), pick)), (length, world((-7.0, 0.0, -20.0), pick))],
               car_body("#8E44AD"), tracks=moves),
    ]
    actors[1]["rotation"] = [0, round(pick[2] + 180, 2), 0]
    scene_path = f"{path}/Opening"
    return obj("Opening", shown=False, children=[camera()] + actors, comps=[
        timeline(scene_path, length, keys, moves, [], [{"target": path, "call": "CityLevelsHandler.Cinematics_Done_"}])])


def point_scene(kind, name, pose, trigger_path, behaviour):
    """The scene a cinematic point shows while it holds the bus, placed beside the way at the
    point (x towards the kerb, z ahead); and, for the wheelchair, the one waiting before it."""
    L = 6.0
    here = lambda x, y, z: world((x, y, z), pose)
    scene_path = f"{trigger_path[:trigger_path.rindex('/')]}/{name}"
    toggles, dummy, moves = [], None, []
    if kind == "WheelChair":
        chair = lambda: [part("Seat", "Box", (0, 0.55, 0), (0.6, 0.1, 0.6), "#2B2B2B"),
                         part("Back", "Box", (0, 0.9, -0.28), (0.6, 0.6, 0.08), "#2B2B2B"),
                         part("WheelL", "Cylinder", (-0.34, 0.32, 0), (0.64, 0.06, 0.64), "#555555", rot=(0, 0, 90)),
                         part("WheelR", "Cylinder", (0.34, 0.32, 0), (0.64, 0.06, 0.64), "#555555", rot=(0, 0, 90)),
                         part("Rider", "Capsule", (0, 1.05, -0.05), (0.44, 0.7, 0.3), "#2D6CDF"),
                         part("Head", "Sphere", (0, 1.5, -0.05), (0.26, 0.26, 0.26), "#E0AC69")]
        dummy = obj("WheelChairWaiting", here(6.5, 0.15, -4.0), (0, pose[2] + 270, 0), children=chair())
        actors = [part("Ramp", "Box", here(3.1, 0.12, -4.0), (3.4, 0.08, 1.2), "#B0B0B0", rot=(0, pose[2], 0)),
                  moving("Chair", [(0, here(6.5, 0.15, -4.0)), (2.0, here(5.0, 0.15, -4.0)), (4.5, here(1.6, 0.3, -4.0))],
                         chair(), tracks=moves)]
        actors[1]["rotation"] = [0, round(pose[2] + 270, 2), 0]
        toggles = [{"time": 5.2, "object": f"{scene_path}/Chair", "shown": False}]
        cam = [key(0, here(9.0, 2.6, 6.0), here(3.5, 1.0, -4.0)), key(L, here(8.0, 3.5, -12.0), here(2.0, 1.0, -3.0))]
    elif kind == "ConsWork":
        arm = moving("Arm", [(0, (0, 0, 0)), (3.0, (0, 70, 0)), (6.0, (0, 0, 0))],
                     [part("Boom", "Box", (0, 2.6, 2.5), (0.4, 0.4, 5.0), "#F2B705"),
                      part("Bucket", "Box", (0, 1.6, 5.0), (0.9, 0.8, 0.8), "#5A5A5A")], prop="rotation", tracks=moves,
                     under="Digger/")
        actors = [obj("Digger", here(3.4, 0.0, 16.0), (0, pose[2], 0), children=[
                      part("Tracks", "Box", (0, 0.5, 0), (2.6, 1.0, 3.6), "#333333"),
                      part("Cab", "Box", (0, 1.9, -0.5), (2.2, 1.8, 2.2), "#F2B705"), arm]),
                  moving("Flagman", [(0, here(5.5, 0.15, 9.0)), (1.5, here(1.0, 0.0, 9.0)), (4.5, here(1.0, 0.0, 9.0)),
                                     (6.0, here(5.5, 0.15, 9.0))], person("#FF7A00") + [
                      part("Sign", "Box", (0.45, 1.9, 0), (0.5, 0.5, 0.05), "#D64541", emissive=True)], tracks=moves)]
        actors += [part("Cone", "Cylinder", here(2.8, 0.4, 11.0 + 2.0 * k), (0.5, 0.8, 0.5), "#FF7A00") for k in range(5)]
        cam = [key(0, here(-4.0, 3.0, 22.0), here(2.5, 1.0, 8.0)), key(L, here(-6.0, 5.0, 2.0), here(3.0, 1.5, 14.0))]
    elif kind == "AccidentPoint":
        actors = [obj("Wreck", here(3.0, 0.0, 14.0), (0, pose[2] + 25, 0), children=car_body("#C0392B")),
                  obj("Wreck2", here(3.4, 0.0, 19.0), (0, pose[2] + 160, 0), children=car_body("#7F8C8D")),
                  moving("Ambulance", [(0, here(3.4, 0.0, 48.0)), (4.0, here(3.4, 0.0, 26.0)), (6.0, here(3.4, 0.0, 25.0))],
                         car_body("#F4F4F0", 5.6) + [part("Beacon", "Box", (0, 1.8, 0.6), (0.8, 0.2, 0.3), "#2D6CDF",
                                                         emissive=True)], tracks=moves),
                  moving("Medic", [(0, here(7.0, 0.15, 22.0)), (4.0, here(4.8, 0.15, 16.0)), (6.0, here(4.5, 0.0, 15.5))],
                         person("#27AE60", "#27AE60"), tracks=moves)]
        actors[2]["rotation"] = [0, round(pose[2] + 180, 2), 0]
        cam = [key(0, here(-3.0, 4.0, 4.0), here(3.0, 1.0, 16.0)), key(L, here(8.0, 3.0, 8.0), here(3.0, 1.0, 18.0))]
    else:  # SurfPoint
        board = lambda c: [part("Board", "Capsule", (0.5, 1.2, 0), (0.5, 2.2, 0.12), c, rot=(0, 0, 0))]
        actors = [obj("Van", here(3.2, 0.0, 12.0), (0, pose[2], 0), children=car_body("#3FB6C9", 5.2) + [
                      part("Rack", "Box", (0, 1.75, 0), (1.6, 0.08, 3.0), "#444444"),
                      part("Board", "Box", (0, 1.85, 0), (0.55, 0.08, 2.6), "#FF6F61")]),
                  obj("SurfShop", here(9.5, 0.0, 10.0), (0, pose[2] + 270, 0), children=[
                      part("Sign", "Box", (0, 4.5, 0), (5.0, 1.2, 0.2), "#3FB6C9", emissive=True)]),
                  moving("Surfer", [(0, here(7.5, 0.15, 8.0)), (3.0, here(4.6, 0.15, 11.0)), (6.0, here(4.6, 0.15, 11.0))],
                         person("#F2B705", "#2D6CDF") + board("#FFD23F"), tracks=moves),
                  moving("Friend", [(0, here(8.0, 0.15, 5.0)), (3.5, here(5.0, 0.15, 9.5)), (6.0, here(5.0, 0.15, 9.5))],
                         person("#2FA84F", "#2D6CDF") + board("#FF6F61"), tracks=moves)]
        cam = [key(0, here(-2.0, 2.5, 20.0), here(5.0, 1.2, 9.0)), key(L, here(1.5, 4.0, 2.0), here(5.0, 1.0, 12.0))]
    scene = obj(name, shown=False, children=[camera()] + actors, comps=[
        timeline(scene_path, L, cam, moves, toggles,
                 [{"target": trigger_path, "call": f"{behaviour}.WheelChairCinematicsDone_"}])])
    return scene, dummy
