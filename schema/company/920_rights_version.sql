-- The rights version of the company database: a stamp that every insert, update and delete of what
-- the row rights are read from sets anew (the controlled objects and the grants), so that a host
-- component may keep what it read for a user until the stamp moves (see db::rightsVersion). The
-- stamp is a random number rather than a count, so that neither a change rolled back nor a copy of
-- the account changed otherwise brings back a stamp that stood for other grants. The system
-- database keeps its own (Corvane_UsersVersion). Each object is made only where it is missing, so
-- that this file also brings an account made before it up to date (see db::upgradeAccount), all
-- of it or none.
CREATE TABLE IF NOT EXISTS Corvane_RightsVersion (
  value bigint NOT NULL
);
INSERT INTO Corvane_RightsVersion (value) VALUES (random());
CREATE TRIGGER IF NOT EXISTS RowRightObject_rights_insert AFTER INSERT ON RowRightObject
BEGIN
  UPDATE Corvane_RightsVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS RowRightObject_rights_update AFTER UPDATE ON RowRightObject
BEGIN
  UPDATE Corvane_RightsVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS RowRightObject_rights_delete AFTER DELETE ON RowRightObject
BEGIN
  UPDATE Corvane_RightsVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS RowRightGrant_rights_insert AFTER INSERT ON RowRightGrant
BEGIN
  UPDATE Corvane_RightsVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS RowRightGrant_rights_update AFTER UPDATE ON RowRightGrant
BEGIN
  UPDATE Corvane_RightsVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS RowRightGrant_rights_delete AFTER DELETE ON RowRightGrant
BEGIN
  UPDATE Corvane_RightsVersion SET value = random();
END;
