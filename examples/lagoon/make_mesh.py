# Writes lagoon.2dm, the mesh of the lagoon, as docs/cards-and-files.md lays
# it out: 2 km by 1 km in squares of 100 m, each cut into two triangles (400
# triangles on 231 nodes), 3 m deep on the west side and 1.5 m at the east
# end, and one node string: the mouth, 200 m in the middle of the west side
# (its last id negative; a line holds at most ten ids).
NX, NY, SIZE = 20, 10, 100.0


def node(i, j):
    return 1 + i + j * (NX + 1)


with open("lagoon.2dm", "w") as mesh:
    mesh.write("MESH2D\n")
    element = 0
    for j in range(NY):
        for i in range(NX):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            element += 1
            mesh.write("E3T %d %d %d %d 1\n" % (element, a, b, c))
            element += 1
            mesh.write("E3T %d %d %d %d 1\n" % (element, a, c, d))
    for j in range(NY + 1):
        for i in range(NX + 1):
            depth = 3.0 - 1.5 * i / NX
            mesh.write("ND %d %.1f %.1f %.3f\n" % (node(i, j), i * SIZE, j * SIZE, depth))
    mouth = [node(0, j) for j in range(4, 7)]
    mouth[-1] = -mouth[-1]
    for start in range(0, len(mouth), 10):
        mesh.write("NS " + " ".join(str(n) for n in mouth[start:start + 10]) + "\n")
