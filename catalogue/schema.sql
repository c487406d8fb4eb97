-- The formula catalogue. Coefficients are TEXT so that they are shown back
-- exactly as published ("0.711" stays "0.711"); prior orders a city's formulas.
CREATE TABLE storm (
    id INTEGER PRIMARY KEY,
    province TEXT NOT NULL,
    city TEXT NOT NULL,
    type INTEGER,
    a1 TEXT,
    c TEXT,
    a1c TEXT,
    b TEXT,
    n TEXT,
    area TEXT,
    source TEXT,
    title TEXT,
    condition TEXT,
    prior INTEGER,
    hide TEXT,
    -- Provenance for reviewers; the program does not read these.
    reference TEXT, -- where the text was read: document address, table
    evidence TEXT   -- verbatim (official document) or secondary (cited by others)
);

CREATE TABLE autocity (
    province TEXT NOT NULL,
    city TEXT NOT NULL,
    calc_type INTEGER NOT NULL,
    autocityid INTEGER NOT NULL
);

CREATE TABLE substorm (
    autocityid INTEGER NOT NULL,
    repeatyear INTEGER NOT NULL,
    stormtime INTEGER NOT NULL,
    type INTEGER NOT NULL,
    storm REAL NOT NULL,
    PRIMARY KEY (autocityid, repeatyear, stormtime)
);

CREATE TABLE options (
    value TEXT
);

-- Values the publications print (lookup tables, design-storm totals), for
-- showing beside the program's own numbers. id is the formula the value
-- belongs to; value is kept as printed, its last digit tells the precision.
CREATE TABLE checks (
    province TEXT NOT NULL,
    city TEXT NOT NULL,
    id INTEGER NOT NULL,
    repeatyear REAL NOT NULL,
    stormtime REAL NOT NULL,
    quantity TEXT NOT NULL, -- depth (mm after t), total (design-storm depth for t), q (L/s·ha), i (mm/min)
    value TEXT NOT NULL,
    source TEXT NOT NULL,   -- the publication, as 公式出处 names it
    reference TEXT          -- where it was read; not read by the program
);

-- The province and city lists and a city's rows are read at every start:
-- from this index they touch a few pages, not the whole storm table with
-- its provenance texts, each of which would be deciphered.
CREATE INDEX storm_place ON storm (province, city, hide, id);
