#pragma once

class FileBuffer;
struct Model;

// Reads a ".mdl" file ("MDL4", "MDL5" or "MDL6") into a model. Model files
// are downloaded assets, so every count is checked against the bytes that
// remain: a count the file cannot hold ends the reading, and the model keeps
// the variants and sub-meshes read whole before it (as a truncated file
// does). False, for a failed model, on an unknown magic, a negative count,
// more than 65,535 vertices in a sub-mesh, a key-table entry outside the
// keys, a triangle or strip index outside the vertices, a weight of a bone
// the skeleton lacks, or influence counts adding up to more than the weights.
// Touches nothing but the model and the buffer, so it runs on a worker.
bool ParseModel(FileBuffer& file, Model& model);
