-- The users' version of the system database: a stamp that every insert, update and delete of the
-- users and their groups sets anew, as the company database's rights version is set (see
-- company/920_rights_version.sql): the row rights read the users' names and groups here.
CREATE TABLE IF NOT EXISTS Corvane_UsersVersion (
  value bigint NOT NULL
);
INSERT INTO Corvane_UsersVersion (value) VALUES (random());
CREATE TRIGGER IF NOT EXISTS UA_User_rights_insert AFTER INSERT ON UA_User
BEGIN
  UPDATE Corvane_UsersVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS UA_User_rights_update AFTER UPDATE ON UA_User
BEGIN
  UPDATE Corvane_UsersVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS UA_User_rights_delete AFTER DELETE ON UA_User
BEGIN
  UPDATE Corvane_UsersVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS UA_Role_rights_insert AFTER INSERT ON UA_Role
BEGIN
  UPDATE Corvane_UsersVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS UA_Role_rights_update AFTER UPDATE ON UA_Role
BEGIN
  UPDATE Corvane_UsersVersion SET value = random();
END;
CREATE TRIGGER IF NOT EXISTS UA_Role_rights_delete AFTER DELETE ON UA_Role
BEGIN
  UPDATE Corvane_UsersVersion SET value = random();
END;
