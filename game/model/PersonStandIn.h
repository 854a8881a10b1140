#pragma once

struct ModelInstance;
class Person;

// The person's own built model (the record its composed part texture is
// drawn with), until the person kind builds it: a person here has no model
// parts, and a person without parts has no own model, so building leaves it
// none. The person kind replaces both calls with its members.

// Builds the person's own model when it has none (force: also when its
// world record is not built yet).
void PersonBuildModel(Person& person, bool force);
// Null while the person has none.
const ModelInstance* PersonGetOwnModel(const Person& person);
