// READ_GRID_2DM - the 2dm mesh of triangles and quadrilaterals, and the
// connectivity the rest of the model needs of an unstructured mesh.
//
// Cells are the elements ("E3T" triangles, "E4Q" quadrilaterals; element id e
// is cell e). Face k of a cell is its edge from node k to node k + 1, the last
// face closing on node 1; mesh faces carry no compass direction. Nodes ("ND")
// keep their x, y and the bed elevation -z. Node strings ("NS", up to ten ids
// a line, closed by the first negative id from the second on) are appended to
// BND_DATA::grid_strings for the boundary input.
//
// Ghost cells follow the active cells: first one per segment of every node
// string (strings in file order), then one per remaining boundary edge (wall
// ghosts, in active cell and face order). A ghost holds the two end nodes of
// its edge in cell2node places 1 and 2, has one face (ncface 1) and its face 1
// leads to the active cell it serves.
//
// Every count and id read from the file is checked before it indexes a table;
// element kinds that cannot be made into cells ("E4R", "E5J"), nodes out of
// order, broken node strings, elements without area and a file without any
// element end the run naming the file.
#pragma once

// Reads GRID_DATA::grid_file and builds cell2node, ncface, the node tables,
// node2cell/nncell, cell2cell and face_back; sets ncellsfull = nnodes. Writes
// the debug files "_cell2node.txt", "_cell2cell.txt", "_node2cell.txt" beside
// the card file when OUTPUT_DATA asks for them.
void READ_GRID_2DM();

// The connectivity steps, in the order READ_GRID_2DM calls them (the node
// lists are built twice: before and after the wall ghosts exist). The string
// ghosts are made from the strings of BND_DATA::grid_strings from
// first_string on: those the mesh being read appended.
void STRING_GHOSTS_2DM(int first_string);
void NODE2CELL_2DM();
void CELL2CELL_2DM();
void WALL_GHOSTS_2DM();
void FACE_BACK_2DM();
